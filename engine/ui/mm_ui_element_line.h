// mm_ui_element_line: a straight thick line, white until recoloured; the
// element is centred on the segment's midpoint and its size covers the line
// with its thickness on every side.
//
// The quad's buffer holds the 8-vertex thick line; it belongs to the
// context's resource queue, the material to the owner. Main thread only.
#pragma once

#include "engine/gpu/mm_quad.h"
#include "engine/ui/mm_ui_element.h"

class mm_ui_element_line : public mm_ui_element {
public:
    // thickness is the half-width of the line.
    mm_ui_element_line(float x0, float y0, float x1, float y1, float thickness, mm_context* context,
                       mm_material* material);
    ~mm_ui_element_line() override = default;

    void draw(mm_context* context, mm_transform& transform) override;

    mm_quad quad;
};

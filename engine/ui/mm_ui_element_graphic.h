// mm_ui_element_graphic: a textured rectangle centred on the element, white
// until its owner recolours it (images, backdrops, frames).
//
// The quad's buffer belongs to the context's resource queue; the material to
// the owner. Main thread only.
#pragma once

#include "engine/gpu/mm_quad.h"
#include "engine/ui/mm_ui_element.h"

class mm_ui_element_graphic : public mm_ui_element {
public:
    mm_ui_element_graphic(float x, float y, float width, float height, mm_context* context, mm_material* material);
    ~mm_ui_element_graphic() override = default;

    void draw(mm_context* context, mm_transform& transform) override;

    mm_quad quad;
};

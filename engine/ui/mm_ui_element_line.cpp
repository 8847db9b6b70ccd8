/*
 * Turns two endpoints into an element at their midpoint and a line quad built around it.
 */
#include "engine/ui/mm_ui_element_line.h"

#include "engine/ui/mm_ui_widget.h"
#include "engine/math/mm_vec3.h"

mm_ui_element_line::mm_ui_element_line(float x0, float y0, float x1, float y1, float thickness, mm_context* context,
                                       mm_material* material)
{
    x = (x0 + x1) / 2.0f;
    y = (y0 + y1) / 2.0f;
    // The half-width is added at both ends: 0 to 4 with thickness 0.5 gives 5.
    width = x1 - x0 + 2.0f * thickness;
    height = y1 - y0 + 2.0f * thickness;
    // Endpoints are taken relative to the midpoint, which x and y already hold.
    const mm_vec3 start = {x0 - x, y0 - y, 0.0f};
    const mm_vec3 end = {x1 - x, y1 - y, 0.0f};
    mm_ui_init_line(context, quad, material, thickness, start, end, 0xffffffffu);
}

void mm_ui_element_line::draw(mm_context* context, mm_transform& transform)
{
    quad.draw(context, transform);
}

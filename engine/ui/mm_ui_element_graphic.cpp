/*
 * Builds the quad once, in the constructor, from the same width and height the element keeps, and
 * draws it each time with the transform the caller passes.
 */
#include "engine/ui/mm_ui_element_graphic.h"

#include "engine/ui/mm_ui_widget.h"

mm_ui_element_graphic::mm_ui_element_graphic(float x, float y, float width, float height, mm_context* context,
                                             mm_material* material)
{
    this->x = x;
    this->y = y;
    this->width = width;
    this->height = height;
    mm_ui_init_rect(context, quad, material, width, height, 0xffffffffu);
}

void mm_ui_element_graphic::draw(mm_context* context, mm_transform& transform)
{
    quad.draw(context, transform);
}

/*
 * Stacks two rectangles of one size and animates only the lower one: update turns a running count
 * into an alpha and recolours that quad, and draw shows the result.
 */
#include "game/ui/c_ui_element_blinking_image.h"

#include "engine/ui/mm_ui_widget.h"

c_ui_element_blinking_image::c_ui_element_blinking_image(float x, float y, float width, float height,
                                                         mm_context* context, mm_material* image_material,
                                                         mm_material* blink_material)
{
    this->x = x;
    this->y = y;
    this->width = width;
    this->height = height;
    mm_ui_init_rect(context, image, image_material, width, height, 0xffffffffu);
    mm_ui_init_rect(context, blink, blink_material, width, height, 0xffffffffu);
}

void c_ui_element_blinking_image::update(mm_context* context, uintptr_t reserved)
{
    ++blink_count;
    const uint32_t n = uint32_t(blink_count) % 60u;
    // A triangle wave: n = 10 gives 80, n = 30 the peak of 240, n = 45 gives 15 * 8 = 120. The
    // peak stays below 256, so the shift keeps it within the top byte.
    const uint32_t alpha = (n <= 30 ? n : 60 - n) * 8;
    mm_ui_recolor(context, blink, alpha << 24 | 0xffffffu);
}

void c_ui_element_blinking_image::draw(mm_context* context, mm_transform& transform)
{
    blink.draw(context, transform);
    image.draw(context, transform);
}

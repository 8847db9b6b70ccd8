/*
 * Draws a level from 0 to 255 as a textured strip growing rightwards over a black one. Attach
 * builds both quads full width; at level 0 render draws neither, and set_level resizes the strip.
 */
#include "game/play/c_scene_ui_element_warning_bar.h"

#include "game/play/c_scene_ui_resources.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/ui/mm_ui_widget.h"

void c_scene_ui_element_warning_bar::attach(mm_context* context, c_scene_ui_resources* resources)
{
    mm_ui_init_rect(context, background, &resources->color_material, 0.8f, 0.1f, 0xff000000u);
    mm_ui_init_rect(context, bar, resources->material(c_scene_ui_resources::ICON_WARNING_BAR), 0.8f, 0.1f,
                    0xffffffffu);
}

void c_scene_ui_element_warning_bar::render(mm_context* context, c_scene_ui_resources* resources)
{
    if (level == 0)
        return;
    background.draw(context, transform);
    bar.draw(context, transform);
}

void c_scene_ui_element_warning_bar::set_level(mm_context* context, uint8_t new_level)
{
    if (new_level == level)
        return;
    level = new_level;
    // Texture and quad are cut at the same fraction, so the picture is uncovered, not squeezed:
    // level 51 gives f = 0.2 and a right edge at -0.24.
    const float f = float(level) / 255.0f;
    bar.set_uvs(0.0f, f, 0.0f, 1.0f);
    bar.set_color(0xffffffffu);
    bar.set_positions(-0.4f, 0.8f * f - 0.4f, -0.05f, 0.05f);
    context->queue_update(bar.buffer);
}

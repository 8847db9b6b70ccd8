/*
 * Draws a glow half a unit above its transform while a button or cover pointer is set; the
 * pointers are only tested here, not followed.
 */
#include "game/play/c_scene_ui_element_highlight.h"

#include "game/play/c_scene_ui_resources.h"
#include "engine/ui/mm_ui_widget.h"

void c_scene_ui_element_highlight::attach(mm_context* context, c_scene_ui_resources* resources)
{
    mm_ui_init_rect(context, quad, resources->material(c_scene_ui_resources::ICON_GLOW), 1.6f, 1.6f, 0xffffffffu);
    // Nothing is drawn until a target is set after attaching.
    button = nullptr;
    cover = nullptr;
}

void c_scene_ui_element_highlight::render(mm_context* context, c_scene_ui_resources* resources)
{
    if (button || cover)
        quad.draw(context, raised(0.0f, 0.5f));
}

/*
 * Fades a bubble in or out each tick and draws its icon only at full alpha, so the icon appears
 * last and vanishes on the first tick of a fade-out.
 */
#include "game/play/c_scene_ui_element_emoticon.h"

#include "game/play/c_scene_ui_resources.h"
#include "engine/ui/mm_ui_widget.h"

void c_scene_ui_element_emoticon::attach(mm_context* context, c_scene_ui_resources* resources)
{
    box.init(context, &resources->color_material);
    mm_ui_init_rect(context, icon, resources->material(c_scene_ui_resources::ICON_QUESTION), 0.8f, 0.8f,
                    0xffffffffu);
}

void c_scene_ui_element_emoticon::update(mm_context* context, c_scene_ui_resources* resources,
                                         const mm_vec3& camera_position, bool hide_all, int character_type)
{
    // Neither flag resets the alpha, so clearing them lets the bubble return from wherever the
    // fade had got to.
    box.alpha = is_finished || hide_all ? fade_out(box.alpha) : fade_in(box.alpha);
}

void c_scene_ui_element_emoticon::render(mm_context* context, c_scene_ui_resources* resources)
{
    box.draw(context, transform);
    if (box.alpha == 255)
        icon.draw(context, raised(0.0f, 0.5f));
}

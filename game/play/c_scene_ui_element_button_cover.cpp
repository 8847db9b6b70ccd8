/*
 * Shows a cover spot as an icon and turns a release on it into an order to go there. update
 * chooses the direction of the fade, and set_alpha resizes and recolours the quad so that size and
 * opacity change together. The release also starts a tint that update removes when its timer runs
 * out. A gamepad reaches the marker through a focus entry instead.
 */
#include "game/play/c_scene_ui_element_button_cover.h"

#include "game/play/c_scene_ui_button.h"
#include "game/play/c_scene_ui_resources.h"
#include "engine/math/mm_aabb.h"
#include "engine/app/mm_context.h"
#include "engine/ui/mm_ui_widget.h"

void c_scene_ui_element_button_cover::attach(mm_context* context, c_scene_ui_resources* resources)
{
    // The zero size matches the initial alpha of 0. set_alpha ignores an unchanged value, so the
    // quad and alpha have to agree from the start.
    mm_ui_init_rect(context, quad, resources->material(c_scene_ui_resources::ICON_COVER), 0.0f, 0.0f,
                    c_scene_ui_button::COLOR_WHITE);
}

bool c_scene_ui_element_button_cover::is_near(const mm_vec3& c) const
{
    const mm_vec3& m = transform.position;
    const float dx = c.x - m.x;
    const float dy = c.y - m.y;
    // Height also uses up part of the range: a marker 3 below the camera leaves sqrt(25 - 9) = 4
    // units sideways.
    return m.y >= c.y - 3.0f && m.y <= c.y && dx * dx + dy * dy <= 25.0f;
}

void c_scene_ui_element_button_cover::update(mm_context* context, c_scene_ui_resources* resources,
                                             const mm_vec3& camera_position, bool hide_all, int character_type)
{
    if (highlight_timer > 0 && --highlight_timer == 0)
        mm_ui_recolor(context, quad, c_scene_ui_button::COLOR_WHITE);
    // Occupation is tested first, so hide_all and distance have no effect on the alpha meanwhile.
    // From 255, eleven steps of 8 end at 167; a marker at 170 or below, even one at 0, keeps its
    // alpha.
    if (is_occupied) {
        // Dims a shown marker to 167 and keeps it there.
        if (alpha > 170)
            set_alpha(context, fade_out(alpha));
    } else if (hide_all || !is_near(camera_position)) {
        set_alpha(context, fade_out(alpha));
    } else {
        set_alpha(context, fade_in(alpha));
    }
}

void c_scene_ui_element_button_cover::set_alpha(mm_context* context, uint8_t new_alpha)
{
    if (new_alpha == alpha)
        return;
    alpha = new_alpha;
    // Side and alpha scale together: alpha 51 gives a side of 0.1. Alpha goes into the colour's
    // top byte over white.
    const float side = float(alpha) * 0.5f / 255.0f;
    mm_ui_set_rect(context, quad, side, side, 0x00ffffffu | uint32_t(alpha) << 24);
}

void c_scene_ui_element_button_cover::render(mm_context* context, c_scene_ui_resources* resources)
{
    if (alpha > 0)
        quad.draw(context, transform);
}

bool c_scene_ui_element_button_cover::on_pointer_up(mm_context* context, c_scene_ui_resources* resources,
                                                    const mm_segment& ray, mm_list<c_scene_ui_action*>& actions)
{
    const mm_vec3& m = transform.position;
    // The box has a fixed size around the icon's centre, so the target does not shrink with the
    // drawn quad.
    const mm_aabb box = {{m.x - 0.5f, m.y - 0.5f, m.z - 0.1f}, {m.x + 0.5f, m.y + 0.5f, m.z + 0.1f}};
    mm_box_hit hit;
    if (!box.intersect_segment(ray, hit))
        return false;
    highlight_timer = c_scene_ui_button::HIGHLIGHT_TICKS;
    mm_ui_recolor(context, quad, c_scene_ui_button::COLOR_TINT);
    c_scene_ui_action* action = actions.add(new c_scene_ui_action);
    action->type = c_scene_ui_action::GO_TO_COVER;
    action->position = target;
    return true;
}

void c_scene_ui_element_button_cover::collect_buttons(mm_array<c_scene_ui_focus_entry>& list)
{
    // Requires full alpha, so an occupied marker dimmed to 167 cannot take the focus.
    if (alpha != 255)
        return;
    c_scene_ui_focus_entry* entry = list.add();
    entry->cover = this;
    entry->position = {transform.position.x, transform.position.y - 0.5f, transform.position.z};
}

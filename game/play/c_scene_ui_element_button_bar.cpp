/*
 * Runs a row of in-world buttons from one number, the alpha of their shared box. update counts the
 * available buttons, resizes the box when that count changes and steps the fade; drawing, picking
 * and focus collection then require alpha 255. These walks share one list order and advance the
 * cell index only for available buttons, so the drawn, picked and focused cells agree. A release
 * is matched by is_pressed rather than by the ray.
 */
#include "game/play/c_scene_ui_element_button_bar.h"

#include "game/play/c_scene_ui_resources.h"

c_scene_ui_element_button_bar::c_scene_ui_element_button_bar(float x, float y, float z)
{
    transform.position = {x, y + 2.0f, z};
}

void c_scene_ui_element_button_bar::attach(mm_context* context, c_scene_ui_resources* resources)
{
    box.init(context, &resources->color_material);
}

c_scene_ui_button* c_scene_ui_element_button_bar::add_button(c_scene_ui_button* button)
{
    return buttons.add(button);
}

bool c_scene_ui_element_button_bar::is_near(const mm_vec3& c) const
{
    const mm_vec3& b = transform.position;
    const float dx = c.x - b.x;
    const float dy = c.y - b.y;
    // The height difference counts in both the window and the squared distance, while depth plays
    // no part. With the anchor 2 below the camera, dy * dy is 4, so dx may reach sqrt(24), about
    // 4.9.
    return b.y >= c.y - 2.5f && b.y <= c.y + 1.5f && dx * dx + dy * dy <= 28.0f;
}

mm_vec3 c_scene_ui_element_button_bar::button_position(int i) const
{
    const mm_vec3& b = transform.position;
    // i counts available buttons, not list nodes. Three buttons sit at offsets -1, 0 and 1; two
    // sit at -0.5 and 0.5.
    return {b.x + float(i) - float(available_count - 1) * 0.5f, b.y, b.z};
}

void c_scene_ui_element_button_bar::update(mm_context* context, c_scene_ui_resources* resources,
                                           const mm_vec3& camera_position, bool hide_all, int character_type)
{
    int n = 0;
    for (auto* node = buttons.head(); node; node = node->next) {
        node->payload->update_availability(character_type);
        n += node->payload->is_available ? 1 : 0;
    }
    // Availability can change with the current character, so the box is resized here, but only on
    // ticks where the count differs.
    if (n != available_count) {
        available_count = n;
        box.set_size(context, float(n), 1.0f);
    }
    const bool shown = !is_finished && !hide_all && !is_suppressed && n != 0 && is_near(camera_position);
    box.alpha = shown ? fade_in(box.alpha) : fade_out(box.alpha);
}

void c_scene_ui_element_button_bar::render(mm_context* context, c_scene_ui_resources* resources)
{
    box.draw(context, transform);
    // The buttons disappear on the first tick of a fade-out, while the box is still drawn. Their
    // highlights are stopped here because the countdown below runs only at full alpha.
    if (box.alpha < 255) {
        for (auto* node = buttons.head(); node; node = node->next)
            node->payload->stop_highlight(context);
        return;
    }
    mm_transform place = transform;
    int i = 0;
    for (auto* node = buttons.head(); node; node = node->next) {
        c_scene_ui_button* button = node->payload;
        if (!button->is_available)
            continue;
        place.position = button_position(i++);
        place.position.y += 0.5f;
        button->quad.draw(context, place);
        // Counted once per drawn frame, unlike the box's fade, which moves once per update.
        button->count_down_highlight(context);
    }
}

c_scene_ui_button* c_scene_ui_element_button_bar::button_at(const mm_segment& ray, float* distance_sq) const
{
    if (box.alpha != 255)
        return nullptr;
    const mm_vec3& s = ray.start;
    const mm_vec3 d = ray.end - ray.start;
    const float length = d.length();
    c_scene_ui_button* best = nullptr;
    // Starting at the squared radius makes one comparison serve as both the range test and the
    // nearest test. Cells are 1 unit apart, so neighbouring pick circles overlap and the nearer
    // button wins; on an exact tie the earlier one stays.
    float best_sq = 0.75f * 0.75f; // the pick radius
    int i = 0;
    for (auto* node = buttons.head(); node; node = node->next) {
        c_scene_ui_button* button = node->payload;
        if (!button->is_available)
            continue;
        mm_vec3 p = button_position(i++);
        p.y += 0.5f;
        // Projects the button's centre onto the ray as a fraction of its length: 5 units along a
        // 10-unit ray gives 50 / 10 / 10 = 0.5. Clamping keeps the nearest point on the segment,
        // and a zero-length ray is measured from its start.
        float t = length > 0.0f ? mm_vec3_dot(p - s, d) / length / length : 0.0f;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        const mm_vec3 off = p - (s + d * t);
        const float off_sq = mm_vec3_dot(off, off);
        if (off_sq < best_sq) {
            best_sq = off_sq;
            best = button;
        }
    }
    // distance_sq is written only on a hit; otherwise the caller's value is left alone.
    if (best && distance_sq)
        *distance_sq = best_sq;
    return best;
}

bool c_scene_ui_element_button_bar::on_pointer_down(mm_context* context, c_scene_ui_resources* resources,
                                                    const mm_segment& ray, mm_list<c_scene_ui_action*>& actions)
{
    c_scene_ui_button* best = button_at(ray, nullptr);
    if (!best)
        return false;
    best->press(context, actions);
    return true;
}

bool c_scene_ui_element_button_bar::on_pointer_up(mm_context* context, c_scene_ui_resources* resources,
                                                  const mm_segment& ray, mm_list<c_scene_ui_action*>& actions)
{
    // A press that began on a shown button ends on it: the camera following
    // the walker may have begun to fade the bar out meanwhile, and the
    // release must not fall through to a move order. A bar already gone
    // drops the press instead (a held crane arrow still stops).
    for (auto* node = buttons.head(); node; node = node->next) {
        c_scene_ui_button* button = node->payload;
        if (!button->is_available || !button->is_pressed)
            continue;
        if (box.alpha == 0 && !button->is_hold)
            button->is_pressed = false;
        else
            button->release(context, actions);
        return true;
    }
    return false;
}

void c_scene_ui_element_button_bar::collect_buttons(mm_array<c_scene_ui_focus_entry>& list)
{
    // is_suppressed is tested separately because the box stays at 255 until the next update starts
    // its fade.
    if (is_suppressed || box.alpha != 255)
        return;
    int i = 0;
    for (auto* node = buttons.head(); node; node = node->next) {
        if (!node->payload->is_available)
            continue;
        c_scene_ui_focus_entry* entry = list.add();
        entry->button = node->payload;
        // Leaves out the half unit that render adds; the cover marker subtracts half a unit to
        // report its position the same way.
        entry->position = button_position(i++);
    }
}

void c_scene_ui_element_button_bar::add_button_areas(mm_array<c_scene_ui_rect>& areas) const
{
    // A fading box still takes up room, so its area counts from the first visible step, before the
    // buttons can be used.
    if (box.alpha > 0 && available_count > 0)
        *areas.add() = box.area(transform.position);
}

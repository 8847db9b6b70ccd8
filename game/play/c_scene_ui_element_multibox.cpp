/*
 * Stacks an alert icon, a button bar and a text bubble over one anchor, then shifts them off the
 * areas the layer passes in. update stacks the parts, runs their own updates and stacks them again
 * for the new alphas; keep_buttons_clear and then keep_words_clear adjust that result. The next
 * stack discards those shifts, so they do not add up from tick to tick. Both clearing steps share
 * keep_clear_of, which judges overlap from m_eye, the last camera position received. Drawing and
 * pointer events are passed on to the parts.
 */
#include "game/play/c_scene_ui_element_multibox.h"

#include <algorithm>

namespace {

// A bar lifted off what it marks stands this far above it, as a bubble
// stands over a box; the tip reaches down into the gap.
const float CLEARANCE = 0.2f;
// The parts' tops stand this far under a ceiling, clear of its edge.
const float CEILING_GAP = 0.1f;

} // namespace

void c_scene_ui_element_multibox::attach(mm_context* context, c_scene_ui_resources* shared)
{
    resources = shared;
    emoticon.attach(context, shared);
    button_bar.attach(context, shared);
    status.attach(context, shared);
}

void c_scene_ui_element_multibox::set_position(float x, float y, float z)
{
    transform.position = {x, y, z};
    // Stacking at once also drops any earlier lift or side step until the layer clears the marker
    // again.
    stack();
}

void c_scene_ui_element_multibox::stack()
{
    const mm_vec3& at = transform.position;
    const mm_vec3 parts = {at.x, at.y + 2.0f, at.z};
    emoticon.transform.position = parts;
    button_bar.transform.position = parts;
    status.transform.position = parts;
    // Any alpha above 0 counts, so a part that is fading out keeps its place until it is gone.
    // With the anchor at y = 10 and everything showing, the bar is at 12, the icon at 13.2 and the
    // status at 14.4.
    if (emoticon.box.alpha > 0)
        status.transform.position.y += 1.2f;
    if (button_bar.box.alpha > 0) {
        status.transform.position.y += 1.2f;
        emoticon.transform.position.y = at.y + 3.2f;
    }
    keep_under_ceiling(movers::BAR_AND_ICON);
}

float c_scene_ui_element_multibox::ceiling_cap() const
{
    // FLT_MAX stands for no ceiling and is returned unchanged, before the gap is subtracted.
    if (ceiling.y == FLT_MAX)
        return FLT_MAX;
    // Seen from over the underside, its near edge hides what stands behind
    // it down to the line from the eye over that edge.
    const float z = transform.position.z;
    float cap = ceiling.y;
    // Extends the line from the eye over the edge to the marker's depth. With the eye at y 10, z
    // 0, the edge at y 6, z 5 and the marker at z 10, the height is 10 - 4 * 10 / 5 = 2, which is
    // lower than 6 and becomes the cap. Requiring the edge to lie beyond the eye keeps the divisor
    // positive.
    if (m_eye.y > ceiling.y && ceiling.z > m_eye.z && z > ceiling.z)
        cap = std::min(cap, m_eye.y + (ceiling.y - m_eye.y) * (z - m_eye.z) / (ceiling.z - m_eye.z));
    return cap - CEILING_GAP;
}

void c_scene_ui_element_multibox::keep_under_ceiling(movers which)
{
    if (ceiling.y == FLT_MAX)
        return;
    // With no part showing, top stays at -FLT_MAX and nothing is moved.
    float top = -FLT_MAX;
    // The status counts for both kinds of mover, because the bar and icon carry it with them.
    if (status.box.alpha > 0)
        top = status.box.area(status.transform.position).top;
    if (which == movers::BAR_AND_ICON) {
        if (emoticon.box.alpha > 0)
            top = std::max(top, emoticon.box.area(emoticon.transform.position).top);
        if (button_bar.box.alpha > 0)
            top = std::max(top, button_bar.box.area(button_bar.transform.position).top);
    }
    // The parts are lowered together by the excess of the highest one, which keeps their spacing.
    const float over = top - ceiling_cap();
    if (over > 0.0f)
        move(which, 0.0f, -over);
}

void c_scene_ui_element_multibox::update(mm_context* context, c_scene_ui_resources* shared,
                                         const mm_vec3& camera_position, bool hide_all, int character_type)
{
    m_eye = camera_position;
    // A bar lifted last tick is near or not by where it stands over the
    // anchor, so that lifting it never hides it.
    stack();
    // A timer already at 0 is skipped, so an icon shown without a timer stays until its owner
    // clears is_emoticon_shown.
    if (emoticon_timer > 0 && --emoticon_timer == 0)
        is_emoticon_shown = false;
    // is_finished is recomputed each tick for these two parts and serves as a reversible fade
    // switch, not as a request for deletion.
    emoticon.is_finished = !is_emoticon_shown;
    button_bar.is_finished = button_bar.buttons.count() == 0 || button_bar.is_suppressed;
    emoticon.update(context, shared, camera_position, hide_all, character_type);
    button_bar.update(context, shared, camera_position, hide_all, character_type);
    status.update(context, shared, camera_position, hide_all, character_type);
    // The updates may have changed which parts show. A bar going from alpha 0 to 8 in this tick
    // lifts the text now rather than a tick later.
    stack();
}

void c_scene_ui_element_multibox::render(mm_context* context, c_scene_ui_resources* shared)
{
    emoticon.render(context, shared);
    button_bar.render(context, shared);
}

void c_scene_ui_element_multibox::render_words(mm_context* context, c_scene_ui_resources* shared)
{
    status.render(context, shared);
}

bool c_scene_ui_element_multibox::on_pointer_down(mm_context* context, c_scene_ui_resources* shared,
                                                  const mm_segment& ray, mm_list<c_scene_ui_action*>& actions)
{
    // The icon inherits the declining defaults, so the bar decides whether the pointer is taken.
    return emoticon.on_pointer_down(context, shared, ray, actions) ||
           button_bar.on_pointer_down(context, shared, ray, actions);
}

bool c_scene_ui_element_multibox::on_pointer_up(mm_context* context, c_scene_ui_resources* shared,
                                                const mm_segment& ray, mm_list<c_scene_ui_action*>& actions)
{
    return emoticon.on_pointer_up(context, shared, ray, actions) ||
           button_bar.on_pointer_up(context, shared, ray, actions);
}

void c_scene_ui_element_multibox::collect_buttons(mm_array<c_scene_ui_focus_entry>& list)
{
    button_bar.collect_buttons(list);
}

void c_scene_ui_element_multibox::add_button_areas(mm_array<c_scene_ui_rect>& areas) const
{
    button_bar.add_button_areas(areas);
}

void c_scene_ui_element_multibox::shift(float dx, float dy)
{
    for (mm_vec3* p : {&emoticon.transform.position, &button_bar.transform.position, &status.transform.position}) {
        p->x += dx;
        p->y += dy;
    }
}

int c_scene_ui_element_multibox::solid_areas(c_scene_ui_rect* out) const
{
    int n = 0;
    // A bar without available buttons is left out even while its box is fading, the same condition
    // as in its add_button_areas.
    if (button_bar.box.alpha > 0 && button_bar.available_count > 0)
        out[n++] = button_bar.box.area(button_bar.transform.position);
    if (emoticon.box.alpha > 0)
        out[n++] = emoticon.box.area(emoticon.transform.position);
    return n;
}

void c_scene_ui_element_multibox::move(movers which, float dx, float dy)
{
    // Moving the bar and icon takes the status along, so the text stays above them. Moving the
    // words alone leaves the already settled bar and icon in place.
    if (which == movers::BAR_AND_ICON) {
        shift(dx, dy);
        return;
    }
    status.transform.position.x += dx;
    status.transform.position.y += dy;
}

int c_scene_ui_element_multibox::clearing_areas(movers which, c_scene_ui_rect* out) const
{
    if (which == movers::BAR_AND_ICON)
        return solid_areas(out);
    if (status.box.alpha == 0)
        return 0;
    out[0] = status.box.area(status.transform.position);
    return 1;
}

void c_scene_ui_element_multibox::keep_clear_of(movers which, const mm_array<c_scene_ui_rect>& kept)
{
    c_scene_ui_rect parts[2];
    // Each rise clears the area it was for for good: one pass per area
    // settles the parts.
    for (uint32_t pass = 0; pass < kept.count(); ++pass) {
        // A rise off one area can bring a part onto another that this pass has already checked, so
        // passes repeat until one raises nothing. The count of areas bounds them; with no areas,
        // only the ceiling step below has an effect.
        bool raised = false;
        for (uint32_t i = 0; i < kept.count(); ++i) {
            const int n = clearing_areas(which, parts);
            for (int k = 0; k < n; ++k) {
                if (!parts[k].meets(kept[i], m_eye))
                    continue;
                // The tip reaches down into the gap.
                const float rise =
                    parts[k].bottom_clearing(kept[i], CLEARANCE - c_scene_ui_box::TIP_DEPTH, m_eye) - parts[k].bottom;
                // Only upward moves are made, so a zero or negative result neither lowers a part
                // nor asks for another pass.
                if (rise > 0.0f) {
                    move(which, 0.0f, rise);
                    raised = true;
                }
            }
        }
        if (!raised)
            break;
    }
    // Has to come after the rises, since it may lower the parts back onto areas they had cleared;
    // the sideways passes below deal with those.
    keep_under_ceiling(which);
    // Held down by a floor, the parts step right of whatever they still
    // cover, so their tip stays as near its anchor as the room allows.
    for (uint32_t pass = 0; pass < kept.count(); ++pass) {
        bool moved = false;
        for (uint32_t i = 0; i < kept.count(); ++i) {
            const int n = clearing_areas(which, parts);
            for (int k = 0; k < n; ++k) {
                if (!parts[k].meets(kept[i], m_eye))
                    continue;
                // Uses the full clearance, without the tip allowance, because the tip points down
                // and not sideways.
                const float dx = parts[k].left_clearing(kept[i], CLEARANCE, m_eye) - parts[k].left;
                if (dx > 0.0f) {
                    move(which, dx, 0.0f);
                    moved = true;
                }
            }
        }
        if (!moved)
            break;
    }
}

void c_scene_ui_element_multibox::keep_buttons_clear(mm_array<c_scene_ui_rect>& earlier, const mm_vec3& eye)
{
    m_eye = eye;
    c_scene_ui_rect parts[2];
    if (solid_areas(parts) == 0)
        return;
    // The status moves along but is not tested here; its own clearing comes later, once the bars
    // and icons have settled.
    keep_clear_of(movers::BAR_AND_ICON, earlier);
    // Read again after the move, so that later elements avoid the final positions and not the
    // stacked ones.
    const int n = solid_areas(parts);
    for (int k = 0; k < n; ++k)
        *earlier.add() = parts[k];
}

void c_scene_ui_element_multibox::add_icon_areas(mm_array<c_scene_ui_rect>& areas) const
{
    if (emoticon.box.alpha > 0)
        *areas.add() = emoticon.box.area(emoticon.transform.position);
}

void c_scene_ui_element_multibox::keep_words_clear(mm_array<c_scene_ui_rect>& areas, const mm_vec3& eye)
{
    m_eye = eye;
    if (status.box.alpha == 0)
        return;
    keep_clear_of(movers::WORDS, areas);
    // Added after the move, so that the words of later elements avoid this bubble where it ends
    // up.
    status.add_word_areas(areas);
}

void c_scene_ui_element_multibox::add_word_areas(mm_array<c_scene_ui_rect>& areas) const
{
    status.add_word_areas(areas);
}

void c_scene_ui_element_multibox::add_marked_areas(mm_array<c_scene_ui_rect>& areas) const
{
    // Without the flag, marked may hold an old rectangle or none that was set, and words would be
    // moved off it for nothing.
    if (is_marking)
        *areas.add() = marked;
}

/*
 * Draws a label with an underline and turns mouse, hot key and gamepad input into press and
 * release events. The press and release pair keeps the pressed flag, the underline's colour and
 * the posted events in step. The enabled and available flags are read afresh through active() at
 * each draw, mouse press and collection, so the owner may change them at any time.
 */
#include "game/ui/c_ui_element_button_push_text.h"

#include "engine/ui/mm_ui_button_position.h"
#include "engine/ui/mm_ui_widget.h"
#include "engine/math/mm_vec3.h"

#include <algorithm>

namespace {

// How far a long label's underline reaches past each of its ends.
const float UNDERLINE_OVERHANG = 0.01f;

} // namespace

c_ui_element_button_push_text::c_ui_element_button_push_text(float x, float y, float width, float height,
                                                             mm_context* context, mm_material* underline_material,
                                                             mm_font* font, const mm_string& label_text,
                                                             int press_event, int click_event, float label_scale)
    : press_event(press_event), click_event(click_event)
{
    this->x = x;
    this->y = y;
    this->width = width;
    this->height = height;
    label.add_slot(font, 0xffffffffu, label_scale);
    label.anchor = 4;
    // The text must be set before the underline is measured, since its length comes from
    // label.width.
    label.set_text(context, label_text);
    // The underline keeps its short length under a short label and reaches
    // past the ends of a longer one, within the button.
    const float half = std::min(width / 2.0f, std::max(width / 5.2f, label.width / 2.0f + UNDERLINE_OVERHANG));
    // For a button 0.52 wide, half is 0.1 under a label 0.1 wide, 0.15 + 0.01 = 0.16 under one 0.3
    // wide, and is capped at 0.26 under one 0.6 wide.
    const mm_vec3 left = {-half, -0.05f, 0.0f};
    const mm_vec3 right = {half, -0.05f, 0.0f};
    mm_ui_init_line(context, quad, underline_material, 0.0038f, left, right, normal_color);
}

void c_ui_element_button_push_text::draw(mm_context* context, mm_transform& transform)
{
    if (active())
        quad.draw(context, transform);
    label.draw(context, transform);
}

void c_ui_element_button_push_text::press(mm_context* context, mm_paged_array<int>* events)
{
    pressed = true;
    // The recolour happens even while draw skips the underline, so it has the right colour if the
    // button becomes active in the middle of a press.
    mm_ui_recolor(context, quad, pressed_color);
    mm_ui_post(events, press_event);
}

void c_ui_element_button_push_text::release(mm_context* context, mm_paged_array<int>* events)
{
    pressed = false;
    mm_ui_recolor(context, quad, normal_color);
    mm_ui_post(events, click_event);
}

bool c_ui_element_button_push_text::on_mouse_press(mm_context* context, mm_paged_array<int>* events, float x,
                                                   float y)
{
    if (!active() || !mm_ui_point_inside(x, y, width / 2.0f, height / 2.0f))
        return false;
    press(context, events);
    return true;
}

bool c_ui_element_button_push_text::on_mouse_release(mm_context* context, mm_paged_array<int>* events, float x,
                                                     float y)
{
    // Only pressed is tested, not active(): a button disabled while held still gets its colour
    // back and posts click_event.
    if (!pressed)
        return false;
    release(context, events);
    return true;
}

bool c_ui_element_button_push_text::on_key(mm_context* context, mm_paged_array<int>* events, int key, int action)
{
    if (hot_key == 0 || key != hot_key)
        return false;
    // The pressed test lets a held key that repeats its down action press once, and ignores an up
    // with no press before it. Other action values do nothing.
    if (action == 1 && !pressed)
        press(context, events);
    else if (action == 0 && pressed)
        release(context, events);
    // A key that was acted on still gives false, so the caller sees it as not consumed.
    return false;
}

void c_ui_element_button_push_text::collect_buttons(float x, float y, float local_x, float local_y,
                                                    mm_paged_array<mm_ui_button_position*>* list,
                                                    mm_ui_element_composite* root_composite)
{
    if (active())
        list->add(new mm_ui_button_position{this, x, y, local_x, local_y});
}

void c_ui_element_button_push_text::gamepad_press(mm_context* context, mm_paged_array<int>* events)
{
    // The flags are tested when buttons are collected, not here, so one that goes inactive after
    // being collected still reacts.
    press(context, events);
}

void c_ui_element_button_push_text::gamepad_release(mm_context* context, mm_paged_array<int>* events)
{
    release(context, events);
}

/*
 * Turns mouse, hot key and gamepad input into one press and release pair, which recolours the face
 * and posts the button's ids. The mouse and key handlers consult the shared pressed flag to pair a
 * release with its press, while the gamepad handlers go straight to the pair. Coordinates arrive
 * relative to the button's centre, so hit tests need only half its size.
 */
#include "engine/ui/mm_ui_element_button_push.h"

#include "engine/ui/mm_ui_button_position.h"
#include "engine/ui/mm_ui_widget.h"

mm_ui_element_button_push::mm_ui_element_button_push(float x, float y, float width, float height,
                                                     mm_context* context, mm_material* material, mm_font* font,
                                                     const mm_string& text, int press_event, int click_event)
    : text(text), press_event(press_event), click_event(click_event)
{
    // The parameters hide the members of the same name, hence the explicit this.
    this->x = x;
    this->y = y;
    this->width = width;
    this->height = height;
    mm_ui_init_rect(context, quad, material, width, height, normal_color);
    label.add_slot(font, 0xffffffffu, 0.0012f);
    label.anchor = 4;
    label.set_text(context, text);
}

void mm_ui_element_button_push::draw(mm_context* context, mm_transform& transform)
{
    // The face goes first: the UI root turns the depth test off, so whatever is drawn later covers
    // it.
    quad.draw(context, transform);
    label.draw(context, transform);
}

void mm_ui_element_button_push::press(mm_context* context, mm_paged_array<int>* events)
{
    pressed = true;
    mm_ui_recolor(context, quad, pressed_color);
    mm_ui_post(events, press_event);
}

void mm_ui_element_button_push::release(mm_context* context, mm_paged_array<int>* events, bool click)
{
    pressed = false;
    mm_ui_recolor(context, quad, normal_color);
    // Without a click the face and flag are still reset, so a cancelled press leaves nothing
    // behind.
    if (click)
        mm_ui_post(events, click_event);
}

bool mm_ui_element_button_push::on_mouse_press(mm_context* context, mm_paged_array<int>* events, float x, float y)
{
    if (!mm_ui_point_inside(x, y, width / 2.0f, height / 2.0f))
        return false;
    press(context, events);
    return true;
}

bool mm_ui_element_button_push::on_mouse_release(mm_context* context, mm_paged_array<int>* events, float x, float y)
{
    // Composites pass a release to every visible child, so a button that was not pressed must
    // decline it here.
    if (!pressed)
        return false;
    // With a width of 0.4, letting go at x = 0.1 clicks, while x = 0.3 only resets the button.
    release(context, events, mm_ui_point_inside(x, y, width / 2.0f, height / 2.0f));
    return true;
}

bool mm_ui_element_button_push::on_key(mm_context* context, mm_paged_array<int>* events, int key, int action)
{
    if (hot_key == 0 || key != hot_key)
        return false;
    // Key repeat neither presses again nor clicks.
    if (action == 1 && !pressed)
        press(context, events);
    else if (action == 0 && pressed)
        release(context, events, true);
    return false;
}

void mm_ui_element_button_push::collect_buttons(float x, float y, float local_x, float local_y,
                                                mm_paged_array<mm_ui_button_position*>* list,
                                                mm_ui_element_composite* root_composite)
{
    list->add(new mm_ui_button_position{this, x, y, local_x, local_y});
}

void mm_ui_element_button_push::gamepad_press(mm_context* context, mm_paged_array<int>* events)
{
    press(context, events);
}

void mm_ui_element_button_push::gamepad_release(mm_context* context, mm_paged_array<int>* events)
{
    // There is no cursor to drag off the button, so this release counts as a click.
    release(context, events, true);
}

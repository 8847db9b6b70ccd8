/*
 * Shows one of two images according to the on flag and posts an event at each change of it. A
 * mouse or gamepad press flips the state at once, and the release only clears pressed. The hot key
 * works differently: the state follows the key, on while it is down and off when it comes up.
 */
#include "game/ui/c_ui_element_button_toggle_image.h"

#include "engine/ui/mm_ui_button_position.h"
#include "engine/ui/mm_ui_widget.h"

c_ui_element_button_toggle_image::c_ui_element_button_toggle_image(float x, float y, float width, float height,
                                                                   mm_context* context, mm_material* off_material,
                                                                   mm_material* on_material, int on_event,
                                                                   int off_event)
    : off_event(off_event), on_event(on_event)
{
    this->x = x;
    this->y = y;
    this->width = width;
    this->height = height;
    // Both images are built up front at the same size, so a flip only changes which one draw picks
    // and no quad is rebuilt.
    mm_ui_init_rect(context, off_image, off_material, width, height, 0xffffffffu);
    mm_ui_init_rect(context, on_image, on_material, width, height, 0xffffffffu);
}

void c_ui_element_button_toggle_image::draw(mm_context* context, mm_transform& transform)
{
    (on ? on_image : off_image).draw(context, transform);
}

void c_ui_element_button_toggle_image::flip(mm_paged_array<int>* events)
{
    // The state changes before the event is chosen, so the event tells the new state: going from
    // off to on posts on_event.
    on = !on;
    mm_ui_post(events, on ? on_event : off_event);
}

bool c_ui_element_button_toggle_image::on_mouse_press(mm_context* context, mm_paged_array<int>* events, float x,
                                                      float y)
{
    // The full width and height go in as half extents, so a button 0.1 wide takes presses up to
    // 0.1 from its centre, though its image ends at 0.05.
    if (!mm_ui_point_inside(x, y, width, height))
        return false;
    pressed = true;
    flip(events);
    return true;
}

bool c_ui_element_button_toggle_image::on_mouse_release(mm_context* context, mm_paged_array<int>* events, float x,
                                                        float y)
{
    // Only a button that took the press takes the release, wherever the pointer is by then; the
    // state was already flipped.
    if (!pressed)
        return false;
    pressed = false;
    return true;
}

bool c_ui_element_button_toggle_image::on_key(mm_context* context, mm_paged_array<int>* events, int key,
                                              int action)
{
    if (hot_key == 0 || key != hot_key)
        return false;
    // Flips only when the key's position differs from the state. A down while off turns it on, and
    // repeated downs then do nothing; an up while on turns it off, even if a mouse press had
    // turned it on.
    if ((action == 1 || action == 0) && (action == 1) != on)
        flip(events);
    return false;
}

void c_ui_element_button_toggle_image::collect_buttons(float x, float y, float local_x, float local_y,
                                                       mm_paged_array<mm_ui_button_position*>* list,
                                                       mm_ui_element_composite* root_composite)
{
    list->add(new mm_ui_button_position{this, x, y, local_x, local_y});
}

void c_ui_element_button_toggle_image::gamepad_press(mm_context* context, mm_paged_array<int>* events)
{
    // Each gamepad press flips the state, with no check of pressed, so two presses in a row bring
    // it back.
    pressed = true;
    flip(events);
}

void c_ui_element_button_toggle_image::gamepad_release(mm_context* context, mm_paged_array<int>* events)
{
    pressed = false;
}

/*
 * Funnels mouse, hot key and gamepad input into one press and release pair, which sets the pressed
 * flag, recolours the quad and posts an event to the caller's list. The flag links the two halves:
 * a mouse release or a key going up counts only while it is set, whichever input began the press.
 */
#include "game/ui/c_ui_element_button_push_image.h"

#include "engine/ui/mm_ui_button_position.h"
#include "engine/ui/mm_ui_widget.h"

c_ui_element_button_push_image::c_ui_element_button_push_image(float x, float y, float width, float height,
                                                               mm_context* context, mm_material* material,
                                                               int click_event)
    : click_event(click_event)
{
    this->x = x;
    this->y = y;
    this->width = width;
    this->height = height;
    // The colour is applied here and in release, so a normal_color the owner changes later shows
    // only after the next release.
    mm_ui_init_rect(context, quad, material, width, height, normal_color);
}

void c_ui_element_button_push_image::draw(mm_context* context, mm_transform& transform)
{
    quad.draw(context, transform);
}

void c_ui_element_button_push_image::press(mm_context* context, mm_paged_array<int>* events)
{
    pressed = true;
    mm_ui_recolor(context, quad, pressed_color);
    mm_ui_post(events, press_event);
}

void c_ui_element_button_push_image::release(mm_context* context, mm_paged_array<int>* events)
{
    pressed = false;
    mm_ui_recolor(context, quad, normal_color);
    mm_ui_post(events, click_event);
}

bool c_ui_element_button_push_image::on_mouse_press(mm_context* context, mm_paged_array<int>* events, float x,
                                                    float y)
{
    // The test takes half extents: a width of 0.2 at the default hit_scale gives 0.2 * 2 / 2 = 0.2
    // to either side of the centre.
    if (!mm_ui_point_inside(x, y, width * hit_scale / 2.0f, height * hit_scale / 2.0f))
        return false;
    press(context, events);
    return true;
}

bool c_ui_element_button_push_image::on_mouse_release(mm_context* context, mm_paged_array<int>* events, float x,
                                                      float y)
{
    // With no press pending the release is reported as not taken.
    if (!pressed)
        return false;
    release(context, events);
    return true;
}

bool c_ui_element_button_push_image::on_key(mm_context* context, mm_paged_array<int>* events, int key, int action)
{
    // A hot_key of 0 means none is set, so even a key code of 0 is ignored.
    if (hot_key == 0 || key != hot_key)
        return false;
    // Testing pressed as well makes repeated downs of a held key post press_event once.
    if (action == 1 && !pressed)
        press(context, events);
    else if (action == 0 && pressed)
        release(context, events);
    return false;
}

void c_ui_element_button_push_image::collect_buttons(float x, float y, float local_x, float local_y,
                                                     mm_paged_array<mm_ui_button_position*>* list,
                                                     mm_ui_element_composite* root_composite)
{
    // The entry points back at this button, so it must not be used once the button is gone.
    list->add(new mm_ui_button_position{this, x, y, local_x, local_y});
}

void c_ui_element_button_push_image::gamepad_press(mm_context* context, mm_paged_array<int>* events)
{
    press(context, events);
}

void c_ui_element_button_push_image::gamepad_release(mm_context* context, mm_paged_array<int>* events)
{
    release(context, events);
}

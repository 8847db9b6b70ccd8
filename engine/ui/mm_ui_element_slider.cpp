/*
 * Turns a horizontal drag into a value and shows it as a knob on a track. A press inside sets
 * dragging, moves then change value and post the event, and a release clears the flag. draw reads
 * value afresh, so neither quad is rebuilt when it changes.
 */
#include "engine/ui/mm_ui_element_slider.h"

#include "engine/math/mm_transform.h"
#include "engine/ui/mm_ui_widget.h"
#include "engine/math/mm_vec3.h"

mm_ui_element_slider::mm_ui_element_slider(float x, float y, float width, float height, mm_context* context,
                                           mm_material* material, int change_event)
    : change_event(change_event)
{
    this->x = x;
    this->y = y;
    this->width = width;
    this->height = height;
    const float s = half_side();
    const mm_vec3 left = {s - width / 2.0f, 0.0f, 0.0f};
    const mm_vec3 right = {width / 2.0f - s, 0.0f, 0.0f};
    mm_ui_init_line(context, track, material, s / 5.0f, left, right, 0xffffffffu);
    mm_ui_init_rect(context, knob, material, s, s, 0xffffffffu);
}

float mm_ui_element_slider::half_side() const
{
    return (width < height ? width : height) / 2.0f;
}

void mm_ui_element_slider::draw(mm_context* context, mm_transform& transform)
{
    track.draw(context, transform);
    const float s = half_side();
    // The offset goes into a copy, so the caller's transform stays as it was.
    mm_transform at_value = transform;
    // With width 0.32 and height 0.04, s is 0.02: value 0 puts the knob at -0.14, 0.5 at 0 and 1
    // at 0.14.
    at_value.position.x += (width - 2.0f * s) * value + (s - width / 2.0f);
    knob.draw(context, at_value);
}

bool mm_ui_element_slider::on_mouse_press(mm_context* context, mm_paged_array<int>* events, float x, float y)
{
    if (!mm_ui_point_inside(x, y, width / 2.0f, height / 2.0f))
        return false;
    dragging = true;
    return true;
}

bool mm_ui_element_slider::on_mouse_release(mm_context* context, mm_paged_array<int>* events, float x, float y)
{
    // There is no hit test: a drag ends wherever the cursor is released.
    if (!dragging)
        return false;
    dragging = false;
    return true;
}

bool mm_ui_element_slider::on_mouse_move(mm_context* context, mm_paged_array<int>* events, float x, float y,
                                         float dx, float dy)
{
    if (!dragging)
        return false;
    value += dx * 2.0f / width;
    if (value < 0.0f)
        value = 0.0f;
    if (value > 1.0f)
        value = 1.0f;
    mm_ui_post(events, change_event);
    return false;
}

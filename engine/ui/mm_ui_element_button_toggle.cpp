/*
 * Keeps a push button latched on or off and, through an optional shared group, switches the other
 * members off when one comes on. Mouse, key and gamepad handlers all end in set_state_and_notify,
 * which alone changes the state, the face colour and the posted ids after construction. The group
 * holds plain pointers, so it has to outlive its toggles.
 */
#include "engine/ui/mm_ui_element_button_toggle.h"

#include "engine/app/mm_context.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/ui/mm_ui_widget.h"

mm_ui_element_button_toggle::mm_ui_element_button_toggle(float x, float y, float width, float height,
                                                         mm_context* context, mm_material* material, mm_font* font,
                                                         const mm_string& label, int press_event, int click_event,
                                                         group_t* group)
    : mm_ui_element_button_push(x, y, width, height, context, material, font, label, press_event, click_event),
      group(group)
{
    if (group)
        group->add(this);
}

mm_ui_element_button_toggle::~mm_ui_element_button_toggle()
{
    if (!group)
        return;
    for (uint32_t i = 0; i < group->count(); ++i) {
        if ((*group)[i] == this) {
            // Removal shifts what the index and count refer to, so the search ends here; the
            // constructor added this toggle just once.
            group->remove_at(i);
            return;
        }
    }
}

void mm_ui_element_button_toggle::set_state_and_notify(mm_context* context, mm_paged_array<int>* events,
                                                       bool turn_on)
{
    // This also ends the recursion through the group: members already off return here without
    // posting.
    if (turn_on == on)
        return;
    if (turn_on) {
        if (group) {
            // The walk meets this toggle too, but its on flag is still false, so it is passed
            // over. Setting the flag before the loop would make it switch itself off. With A on
            // and B being turned on, A's click_event is posted before B's press_event.
            for (uint32_t i = 0; i < group->count(); ++i)
                (*group)[i]->set_state_and_notify(context, events, false);
        }
        quad.set_color(0xff00ffffu);
        mm_ui_post(events, press_event);
    } else {
        quad.set_color(0xffffffffu);
        mm_ui_post(events, click_event);
    }
    context->queue_update(quad.buffer);
    on = turn_on;
}

void mm_ui_element_button_toggle::set_state(mm_context* context, bool turn_on)
{
    // The null queue is handed on to the other group members too, so those switched off stay as
    // silent as this one.
    set_state_and_notify(context, nullptr, turn_on);
}

bool mm_ui_element_button_toggle::on_mouse_press(mm_context* context, mm_paged_array<int>* events, float x,
                                                 float y)
{
    if (!mm_ui_point_inside(x, y, width / 2.0f, height / 2.0f))
        return false;
    pressed = true;
    set_state_and_notify(context, events, !on);
    return true;
}

bool mm_ui_element_button_toggle::on_mouse_release(mm_context* context, mm_paged_array<int>* events, float x,
                                                   float y)
{
    if (!pressed)
        return false;
    // The flip happened on the press, so letting go merely consumes the release, even off the
    // button.
    pressed = false;
    return true;
}

bool mm_ui_element_button_toggle::on_key(mm_context* context, mm_paged_array<int>* events, int key, int action)
{
    // The push button's handler is not called from here, so hot_key has no effect on a toggle.
    if (toggle_key == 0 || key != toggle_key)
        return false;
    if (action == 1)
        set_state_and_notify(context, events, true);
    else if (action == 0)
        set_state_and_notify(context, events, false);
    return false;
}

void mm_ui_element_button_toggle::gamepad_press(mm_context* context, mm_paged_array<int>* events)
{
    set_state_and_notify(context, events, !on);
}

// Deliberately empty in effect: the inherited version would post click_event and turn the face
// white while the toggle is still on.
void mm_ui_element_button_toggle::gamepad_release(mm_context* context, mm_paged_array<int>* events)
{
}

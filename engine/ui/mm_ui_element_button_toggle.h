// mm_ui_element_button_toggle: a push button that stays on or off, alone or
// in a radio group.
//
// A press over it flips it; its toggle key turns it on while held and off
// when let go; a gamepad press flips it. Turning on posts press_event and
// turning off click_event (the push button's two ids reused); set_state
// changes it without posting. Turning one member of a group on first turns
// every other member off the same way (posting or silent), so at most one
// is on. The face is yellow while on, white while off; releases post
// nothing.
//
// The group is an array the owner keeps, shared by its members: each toggle
// appends itself on construction and removes itself on destruction. Main
// thread only.
#pragma once

#include "engine/ui/mm_ui_element_button_push.h"

class mm_ui_element_button_toggle : public mm_ui_element_button_push {
public:
    typedef mm_paged_array<mm_ui_element_button_toggle*> group_t;

    // press_event is posted when turned on, click_event when turned off.
    mm_ui_element_button_toggle(float x, float y, float width, float height, mm_context* context,
                                mm_material* material, mm_font* font, const mm_string& label, int press_event,
                                int click_event, group_t* group);
    ~mm_ui_element_button_toggle() override;

    void set_state(mm_context* context, bool on);
    void set_state_and_notify(mm_context* context, mm_paged_array<int>* events, bool on);

    bool on_mouse_press(mm_context* context, mm_paged_array<int>* events, float x, float y) override;
    bool on_mouse_release(mm_context* context, mm_paged_array<int>* events, float x, float y) override;
    bool on_key(mm_context* context, mm_paged_array<int>* events, int key, int action) override;
    void gamepad_press(mm_context* context, mm_paged_array<int>* events) override;
    void gamepad_release(mm_context* context, mm_paged_array<int>* events) override;

    bool on = false;
    group_t* group;
    int toggle_key = 0;
};

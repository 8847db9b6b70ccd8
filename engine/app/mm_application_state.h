// mm_application_state<D>: the base of every screen of the program (language
// choice, menu, chapters, test scene, editor). Exactly one state is current
// at a time; D is the application's data record.
//
// The application builds a state, calls enter once, then drives it with the
// input handlers, fixed-step updates and render, calls exit once at the
// switch (or at shutdown) and deletes it through the virtual destructor. A
// state asks for a switch by setting change_state and
// next_state_id in the data record. Every operation gets the context and the
// data record first; every default does nothing.
//
// Actions are 1 press and 0 release; codes are those of mm_input. x and y
// are the cursor position in window pixels at delivery time.
//
// At shutdown the current state is deleted after mm_window_terminate, so a
// destructor makes no GL call; GPU objects belong in the context's queues,
// which know when GL is gone (mm_context::window_terminated).
//
// Main thread only.
#pragma once

#include <cstdint>

struct mm_gamepad_state;
class mm_context;

template <typename D>
class mm_application_state {
public:
    mm_application_state() = default;
    virtual ~mm_application_state() = default;
    mm_application_state(const mm_application_state&) = delete;
    mm_application_state& operator=(const mm_application_state&) = delete;

    virtual void enter(mm_context* context, D* app_data) {}
    virtual void exit(mm_context* context, D* app_data) {}
    // One fixed 16 ms step.
    virtual void update(mm_context* context, D* app_data) {}
    virtual void render(mm_context* context, D* app_data) {}
    virtual void on_key(mm_context* context, D* app_data, int key, int action) {}
    // Once per frame when any of dx, dy, wheel is nonzero.
    virtual void on_mouse_move(mm_context* context, D* app_data, int dx, int dy, int wheel, int x, int y) {}
    virtual void on_mouse_button(mm_context* context, D* app_data, int button, int action, int x, int y) {}
    virtual void on_char(mm_context* context, D* app_data, unsigned char character) {}
    virtual void on_ui_event(mm_context* context, D* app_data, int event_id) {}
    // Once per frame while a gamepad is present.
    virtual void on_gamepad(mm_context* context, D* app_data, const mm_gamepad_state* gamepad) {}
    virtual void on_gamepad_button(mm_context* context, D* app_data, int button, int action) {}

    // Hands every event id queued in ui->events (an mm_paged_array<int>) to
    // on_ui_event, including ids queued while this runs, then empties the
    // queue and frees its storage.
    template <typename UI>
    void dispatch_ui_events(mm_context* context, D* app_data, UI* ui)
    {
        for (uint32_t i = 0; i < ui->events.count(); ++i)
            on_ui_event(context, app_data, ui->events[i]);
        while (ui->events.count())
            ui->events.remove_at(ui->events.count() - 1);
    }
};

// mm_application_base<D>: the application's base, with the current state,
// the fixed-step update and the state switch. D is the application's data
// record; it has a bool change_state that states set to ask for a
// switch (the switch clears it) and whatever the application's
// create_next_state reads to choose the next state.
//
// The derived application supplies the first state, the next state and the
// loading frame (update_busy), plus a non-virtual render(mm_context*) that
// mm_application_host calls once per normal pass.
//
// Ownership: the base owns the current state (null when none) and the data
// record; on destruction the state goes first, then the record.
//
// Time: game time runs in fixed steps, 60 to a second of the clock, whatever
// the rate of passes. last_update_ms is the whole millisecond of the clock up
// to which steps have run and step_carry the sixtieths of a millisecond they
// have run beyond it; every difference on the clock is unsigned, so a wrapped
// clock still counts forward.
//
// Main thread only.
#pragma once

#include "engine/app/mm_application_state.h"
#include "platform/system/mm_clock.h"
#include "engine/app/mm_context.h"
#include "engine/app/mm_input.h"
#include "engine/core/mm_scoped_ptr.h"
#include "engine/app/mm_window.h"
// The texture queue it releases deletes textures: the type must be complete.
#include "engine/gpu/mm_texture.h"

#include <cstdint>

static const uint32_t MM_UPDATE_STEPS_PER_SECOND = 60;
static const uint32_t MM_UPDATE_CATCH_UP_MS = 100; // longest time one pass catches up

template <typename D>
class mm_application_base {
public:
    using app_data_type = D;
    using state_type = mm_application_state<D>;

    mm_application_base() : app_data(), last_update_ms(0), step_carry(0) {}
    mm_application_base(const mm_application_base&) = delete;
    mm_application_base& operator=(const mm_application_base&) = delete;

    // The state shown at start-up; never null.
    virtual state_type* create_first_state(mm_context* context) = 0;
    // The state named by the data record; null ends the program.
    virtual state_type* create_next_state() = 0;
    // Draws and presents one loading frame.
    virtual void update_busy(mm_context* context) {}

    // Makes the first state current and entered, and starts the update clock.
    bool init(mm_context* context)
    {
        mm_window_get_system()->set_clear_colour_black();
        state_type* first = create_first_state(context);
        current_state.reset(first);
        first->enter(context, &app_data);
        restart_update_clock();
        return true;
    }

    // Runs the fixed steps due since the last one: at most 100 ms of them
    // (six steps) per pass; time short of a whole step waits for the next
    // pass, so a fast rate of passes runs a step every few passes and a slow
    // one several a pass. A step that asks for a switch is the last.
    void update(mm_context* context)
    {
        const uint32_t now = mm_clock_ms();
        // Also true when the clock went back: the difference then wraps.
        if (now - last_update_ms > MM_UPDATE_CATCH_UP_MS) {
            last_update_ms = now - MM_UPDATE_CATCH_UP_MS;
            step_carry = 0;
        }
        // In sixtieths of a millisecond a step is exactly 1000.
        const uint32_t step = 1000;
        while (current_state.get() && (now - last_update_ms) * MM_UPDATE_STEPS_PER_SECOND >= step_carry + step) {
            step_carry += step;
            last_update_ms += step_carry / MM_UPDATE_STEPS_PER_SECOND;
            step_carry %= MM_UPDATE_STEPS_PER_SECOND;
            current_state->update(context, &app_data);
            if (app_data.change_state)
                return;
        }
    }

    // True when no switch was asked for. Otherwise shows one loading frame,
    // ends the old state (exit, then every resource and texture it loaded is
    // filed for release), makes the next state current and entered, and
    // returns false.
    bool switch_state(mm_context* context)
    {
        if (!app_data.change_state)
            return true;
        update_busy(context);
        if (current_state.get()) {
            current_state->exit(context, &app_data);
            context->resource_queue.release_all();
            context->texture_queue.release_all();
        }
        state_type* next = create_next_state();
        current_state.reset(next);
        if (next)
            next->enter(context, &app_data);
        app_data.change_state = false;
        restart_update_clock();
        return false;
    }

    // The next step falls due one step from now.
    void restart_update_clock()
    {
        last_update_ms = mm_clock_ms();
        step_carry = 0;
    }

    D app_data;
    mm_scoped_ptr<state_type> current_state;
    uint32_t last_update_ms;
    uint32_t step_carry; // sixtieths of a millisecond, below 60

protected:
    ~mm_application_base() = default;
};

template <typename D>
void mm_input::dispatch(mm_context* context, mm_application_base<D>* app)
{
    // Each call goes to the state current at that moment.
    D* data = &app->app_data;
    if (app->current_state.get()) {
        if (cursor_dx || cursor_dy || wheel) {
            if (mm_application_state<D>* state = app->current_state.get())
                state->on_mouse_move(context, data, cursor_dx, cursor_dy, wheel, cursor_x, cursor_y);
        }
        for (uint32_t i = 0; i < mouse_button_events.count(); ++i) {
            if (mm_application_state<D>* state = app->current_state.get())
                state->on_mouse_button(context, data, mouse_button_events[i]->code,
                                       mouse_button_events[i]->action, cursor_x, cursor_y);
        }
        for (uint32_t i = 0; i < key_events.count(); ++i) {
            if (mm_application_state<D>* state = app->current_state.get())
                state->on_key(context, data, key_events[i]->code, key_events[i]->action);
        }
        for (uint32_t i = 0; i < gamepad_button_events.count(); ++i) {
            if (mm_application_state<D>* state = app->current_state.get())
                state->on_gamepad_button(context, data, gamepad_button_events[i]->code,
                                         gamepad_button_events[i]->action);
        }
        for (uint32_t i = 0; i < characters.count(); ++i) {
            if (mm_application_state<D>* state = app->current_state.get())
                state->on_char(context, data, characters[i]);
        }
        if (gamepad.present) {
            if (mm_application_state<D>* state = app->current_state.get())
                state->on_gamepad(context, data, &gamepad);
        }
    }
    clear_events();
}

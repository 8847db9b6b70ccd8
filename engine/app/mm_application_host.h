// mm_application_host<A>: the record the program entry keeps for the whole
// run, the engine context followed by the application A (derived from
// mm_application_base<D>, with a non-virtual render(mm_context*)).
//
// The context is built first and destroyed last. The entry loads the
// graphics settings into context.graphics_settings, calls init with the
// program's name, then frame until it returns false; after that (only when
// init succeeded) it ends the current state, calls mm_window_terminate and
// destroys the host.
//
// One pass (frame) is either busy — the resource queues hold loads or
// releases: up to 50 ms of queue work and a loading frame, no input and no
// update — or normal: input delivery, state switch, fixed-step updates,
// state switch, all queued GPU work, render and present.
//
// Main thread only.
#pragma once

#include "engine/app/mm_application_base.h"
#include "platform/system/mm_clock.h"
#include "engine/app/mm_context.h"
#include "engine/app/mm_window.h"

#include <cstdint>

static const uint32_t MM_BUSY_PASS_BUDGET_MS = 50;

template <typename A>
class mm_application_host {
public:
    mm_application_host() = default;
    mm_application_host(const mm_application_host&) = delete;
    mm_application_host& operator=(const mm_application_host&) = delete;

    // Opens the window under the program's name, shows one black frame and
    // enters the first state. False when the window cannot be opened.
    bool init(const char* window_name)
    {
        if (!context.open_window(window_name))
            return false;
        context.reset_input_cursor(&context.input);
        context.update_window_size();
        const mm_window_system* system = mm_window_get_system();
        system->set_clear_colour_black();
        system->clear_colour_and_depth();
        system->swap_buffers(context.window);
        return app.init(&context);
    }

    // One pass of the main loop; true while the program should go on.
    bool frame()
    {
        context.update_window_size();
        if (context.resource_queue.has_work() || context.texture_queue.has_work())
            run_busy_pass();
        else
            run_normal_pass();
        return context.running && !mm_window_get_system()->window_should_close(context.window) &&
               app.current_state.get() != nullptr;
    }

    // Polls the window and gamepad and delivers the frame's input to the
    // current state.
    void dispatch_input(A* application)
    {
        context.poll_input(&context.input);
        context.input.dispatch(&context, application);
    }

    mm_context context;
    A app;

private:
    void run_busy_pass()
    {
        // At least one unit of queue work per pass, however long it takes,
        // so that even a wrapped clock makes progress.
        uint32_t start = mm_clock_ms();
        uint32_t now = start;
        while (context.resource_queue.has_work()) {
            context.resource_queue.step(context.file_system);
            now = mm_clock_ms();
            if (now - start >= MM_BUSY_PASS_BUDGET_MS)
                break;
        }
        if (now - start < MM_BUSY_PASS_BUDGET_MS) {
            while (context.texture_queue.has_work()) {
                context.texture_queue.step(context.file_system);
                now = mm_clock_ms();
                if (now - start >= MM_BUSY_PASS_BUDGET_MS)
                    break;
            }
        }
        app.update_busy(&context);
    }

    void run_normal_pass()
    {
        dispatch_input(&app);
        if (!app.switch_state(&context))
            return;
        app.update(&context);
        if (!app.switch_state(&context))
            return;
        while (context.resource_queue.step(context.file_system)) {
        }
        while (context.texture_queue.step(context.file_system)) {
        }
        context.resource_queue.flush_updates();
        context.texture_queue.clear_updates();
        context.begin_frame();
        app.render(&context);
        const mm_window_system* system = mm_window_get_system();
        system->end_frame();
        system->swap_buffers(context.window);
        context.unbind_all();
    }
};

/*
 * Runs the shared program loop on a host that lives on this function's stack, then shuts down.
 */
#include "programs/application-macos/mm_platform_run.h"

#include "engine/app/mm_window.h"

#include <cstdio>

int mm_platform_run(c_application::state_maker editor_maker, c_program_frame_hook frame_hook, void* hook_user)
{
    printf("osx starting...\n");
    c_program_host host;
    host.app.editor_maker = editor_maker;
    if (c_program_run_loop(&host, frame_hook, hook_user)) {
        // The state exits before the window is terminated, while its context is still whole.
        mm_context* context = &host.context;
        if (c_application::state_type* state = host.app.current_state.get())
            state->exit(context, &host.app.app_data);
        mm_window_terminate(context);
    }
    return 0;
}

#include "game/app/c_program.h"

#include "engine/files/mm_graphics_settings.h"
#include "engine/gpu/mm_texture.h"
#include "engine/app/mm_window.h"
#include "platform/system/mm_stop_signal.h"

#include <cstdio>

namespace {

// The game's name, shown by a desktop's task bar and window list.
const char* const WINDOW_NAME = "Vanteel Osketh";

void run_exit_sequence(c_program_host* host)
{
    mm_context* context = &host->context;
    c_app_data* data = &host->app.app_data;
    if (c_application::state_type* state = host->app.current_state.get())
        state->exit(context, data);
    mm_window_terminate(context);
    data->track_end(context);
    // Each flush ends within about 2 s; what the maker queue could not send
    // is stored with data.xml.
    data->save_data.messages.flush();
    data->measurement_queue.flush();
    data->save_data.save(context);
}

} // namespace

bool c_program_run_loop(c_program_host* host, c_program_frame_hook frame_hook, void* hook_user)
{
    if (!host->init(WINDOW_NAME))
        return false;
    while (host->frame()) {
        // A stop signal ends the run as a closed window does: the caller's
        // exit sequence still runs.
        if (const int signal_number = mm_stop_signal_requested()) {
            printf("c_program: signal %d, ending the run\n", signal_number);
            break;
        }
        if (frame_hook && !frame_hook(host, hook_user))
            break;
    }
    return true;
}

int c_program_run(c_application::state_maker editor_maker, c_program_frame_hook frame_hook, void* hook_user)
{
    c_program_host host;
    host.app.editor_maker = editor_maker;
    mm_graphics_settings::load(&host.context.graphics_settings, &host.context.file_system);
    if (c_program_run_loop(&host, frame_hook, hook_user))
        run_exit_sequence(&host);
    return 0;
}

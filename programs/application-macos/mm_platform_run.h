// mm_platform_run: the whole run of the executable-relative program; its
// main calls it and returns its result.
//
// It prints "osx starting...", builds the host as the main program does
// (c_program_host, editor_maker set from the argument) but reads no
// graphics.xml, then runs the shared loop (c_program_run_loop). When the
// window opened, the end is the current state's exit and mm_window_terminate
// alone: no end event is queued, no queue is flushed and data.xml is not
// written (the usage queues were stepped every frame instead, and a state
// saves data.xml itself). The host is destroyed in every case.
//
// frame_hook is as for c_program_run. Main thread only.
#pragma once

#include "game/app/c_program.h"

// Always 0.
int mm_platform_run(c_application::state_maker editor_maker, c_program_frame_hook frame_hook = nullptr,
                    void* hook_user = nullptr);

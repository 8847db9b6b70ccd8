// c_program_run: the whole run of the program, from the host's construction
// to its destruction; the program's main calls it and returns its result.
//
// In order: the host (context, then the application, whose editor_maker is
// set from the argument), graphics.xml, the window (titled, and classed for
// the desktop, "Vanteel Osketh") and the first state; the main loop; then,
// only when the window opened, the exit sequence: the current state's exit,
// mm_window_terminate, the end event, a flush of each analytics queue (each
// ends within about 2 s) and the writing of data.xml.
// The host is destroyed in every case. When the window cannot be opened,
// data.xml is neither read nor written and no message is queued.
//
// c_program_run_loop is the part both programs share: the window and the
// first state, then the main loop; false, with no pass run, when the window
// cannot be opened. A stop signal (mm_stop_signal_requested) ends the loop
// after the pass in which it is seen, as a window close does, with the line
// "c_program: signal <number>, ending the run".
//
// frame_hook, when given, runs after every pass of the main loop that asks
// to go on; returning false ends the loop as a window close would. Tests use
// it to drive a run in process. Main thread only.
#pragma once

#include "game/app/c_application.h"
#include "engine/app/mm_application_host.h"

using c_program_host = mm_application_host<c_application>;
using c_program_frame_hook = bool (*)(c_program_host* host, void* user);

bool c_program_run_loop(c_program_host* host, c_program_frame_hook frame_hook, void* hook_user);
// Always 0.
int c_program_run(c_application::state_maker editor_maker, c_program_frame_hook frame_hook = nullptr,
                  void* hook_user = nullptr);

// The request to end the program that comes from outside its window: a
// terminate, hang-up or interrupt signal (a desktop logging out, a closed
// terminal, Ctrl+C). The program then ends as it does when its window is
// closed, rather than dying where it stands.
//
// mm_stop_signal_install sets one handler for SIGTERM, SIGHUP and SIGINT
// that does nothing but record the signal's number, and after an interrupt
// give the interrupt its default action back, so it is safe wherever it
// interrupts the program, on any thread. A second interrupt (Ctrl+C twice),
// while the exit sequence delivers the last messages, ends the program at
// once; further hang-ups and terminates (a closing terminal sends two
// hang-ups) are recorded like the first and let the exit sequence finish and
// save. Interrupted system calls are restarted. It returns false, with a log line, when the system refuses a
// signal (the others stay handled). The program's entry calls it once,
// before it builds anything; a test calls it again to handle a next signal.
// mm_stop_signal_requested is the number of the last such signal received,
// 0 while none has come. The main loop reads it after every pass.
// mm_stop_signal_clear forgets a request (tests).
//
// Install and clear from the main thread; requested from any thread.
#pragma once

bool mm_stop_signal_install();
int mm_stop_signal_requested();
void mm_stop_signal_clear();

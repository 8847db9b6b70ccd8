#include "platform/system/mm_stop_signal.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <errno.h>

namespace {

const int STOP_SIGNALS[] = {SIGTERM, SIGHUP, SIGINT};

// Written by the handler, read by the main loop and any other thread; a
// lock-free atomic is both safe in a handler and seen across threads.
std::atomic<int> g_stop_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the stop flag is written inside a signal handler");

void mm_stop_signal_handler(int signal_number)
{
    g_stop_signal.store(signal_number);
    // The run now ends by itself within its bounded exit. Only a person at
    // the keyboard interrupts twice, and a second Ctrl+C means he will not
    // wait for it, so the next interrupt ends the program at once. Hang-ups
    // and terminates stay handled: a closing terminal sends two hang-ups
    // (the shell passes one on, the system sends one), and a session ending
    // may terminate twice; neither may cost the exit save.
    // sigaction is safe in a handler.
    if (signal_number == SIGINT) {
        struct sigaction default_action;
        memset(&default_action, 0, sizeof default_action);
        default_action.sa_handler = SIG_DFL;
        sigemptyset(&default_action.sa_mask);
        sigaction(SIGINT, &default_action, nullptr);
    }
}

} // namespace

bool mm_stop_signal_install()
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = mm_stop_signal_handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    // No second stop signal runs the handler while the first one does.
    for (int signal_number : STOP_SIGNALS)
        sigaddset(&action.sa_mask, signal_number);
    bool installed = true;
    for (int signal_number : STOP_SIGNALS) {
        if (sigaction(signal_number, &action, nullptr) != 0) {
            printf("mm_stop_signal: cannot handle signal %d: %s\n", signal_number, strerror(errno));
            installed = false;
        }
    }
    return installed;
}

int mm_stop_signal_requested()
{
    return g_stop_signal.load();
}

void mm_stop_signal_clear()
{
    g_stop_signal.store(0);
}

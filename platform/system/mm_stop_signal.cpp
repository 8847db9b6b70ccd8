#include "platform/system/mm_stop_signal.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <errno.h>

// Written only by the handler (and by clear, outside any handler).
static volatile sig_atomic_t g_stop_signal = 0;

static void mm_stop_signal_handler(int signal_number)
{
    g_stop_signal = signal_number;
}

bool mm_stop_signal_install()
{
    static const int stop_signals[] = {SIGTERM, SIGHUP, SIGINT};
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = mm_stop_signal_handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    bool installed = true;
    for (int signal_number : stop_signals) {
        if (sigaction(signal_number, &action, nullptr) != 0) {
            printf("mm_stop_signal: cannot handle signal %d: %s\n", signal_number, strerror(errno));
            installed = false;
        }
    }
    return installed;
}

int mm_stop_signal_requested()
{
    return g_stop_signal;
}

void mm_stop_signal_clear()
{
    g_stop_signal = 0;
}

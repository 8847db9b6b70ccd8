/*
 * Passes text to one sink, whose function and user pointer are set and read under the same lock,
 * so a call cannot pair one sink with another's user pointer.
 */
#include "platform/system/mm_debug_output.h"

#include <mutex>

static std::mutex g_debug_output_lock;
static mm_debug_output_sink g_debug_output_sink = nullptr;
static void* g_debug_output_user = nullptr;

void mm_debug_output_write(const char* text)
{
    if (!text)
        return;
    std::lock_guard<std::mutex> hold(g_debug_output_lock);
    if (g_debug_output_sink)
        g_debug_output_sink(text, g_debug_output_user);
}

void mm_debug_output_set_sink(mm_debug_output_sink sink, void* user)
{
    std::lock_guard<std::mutex> hold(g_debug_output_lock);
    g_debug_output_sink = sink;
    g_debug_output_user = user;
}

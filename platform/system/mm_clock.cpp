/*
 * Reads both times through replaceable function pointers that start at the system's clocks and
 * return to them on null, so neither pointer is ever null.
 */
#include "platform/system/mm_clock.h"

#include <time.h>

static uint32_t mm_clock_monotonic_ms()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Summed in 64 bits and cut last: 4294967296 ms reads as 0.
    return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}

static mm_clock_source g_clock_source = mm_clock_monotonic_ms;

uint32_t mm_clock_ms()
{
    return g_clock_source();
}

void mm_clock_set_source(mm_clock_source source)
{
    g_clock_source = source ? source : mm_clock_monotonic_ms;
}

static int64_t mm_time_system_s()
{
    return int64_t(time(nullptr));
}

static mm_time_source g_time_source = mm_time_system_s;

int64_t mm_time_s()
{
    return g_time_source();
}

void mm_time_set_source(mm_time_source source)
{
    g_time_source = source ? source : mm_time_system_s;
}

// The program's millisecond clock.
//
// mm_clock_ms() is wall-clock time from a monotonic source, as an unsigned
// 32-bit count of milliseconds that wraps after about 49.7 days; callers
// compare two readings by their unsigned difference. Any thread may call it.
// Tests replace the source with mm_clock_set_source (null restores the real
// clock); the replacement is process-wide and must not be changed while
// another thread reads the clock.
//
// mm_time_s() is the calendar time in whole seconds since 1970-01-01 UTC, in
// 64 bits (install and save times). Tests fix it with mm_time_set_source
// (null restores the system's), under the same rule.
#pragma once

#include <cstdint>

using mm_clock_source = uint32_t (*)();

uint32_t mm_clock_ms();
void mm_clock_set_source(mm_clock_source source);

using mm_time_source = int64_t (*)();

int64_t mm_time_s();
void mm_time_set_source(mm_time_source source);

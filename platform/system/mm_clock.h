// The program's millisecond clock.
//
// mm_clock_ms() is wall-clock time from a monotonic source, as an unsigned
// 32-bit count of milliseconds that wraps after about 49.7 days; callers
// compare two readings by their unsigned difference. Any thread may call it.
// Tests replace the source with mm_clock_set_source (null restores the real
// clock); the replacement is process-wide and must not be changed while
// another thread reads the clock.
#pragma once

#include <cstdint>

using mm_clock_source = uint32_t (*)();

uint32_t mm_clock_ms();
void mm_clock_set_source(mm_clock_source source);

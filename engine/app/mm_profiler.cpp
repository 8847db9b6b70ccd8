/*
 * Creates the shared profiler on first use, with each tree starting as one childless root rather
 * than a null pointer.
 */
#include "engine/app/mm_profiler.h"

mm_profiler& mm_profiler::get()
{
    static mm_profiler profiler;
    return profiler;
}

mm_profiler::mm_profiler()
    : first_tree(new mm_profiler_node), second_tree(new mm_profiler_node),
      // The engine's one clock, mm_clock_ms, counts milliseconds.
      ticks_per_second(1000)
{
}

mm_profiler::~mm_profiler()
{
    second_tree.reset();
    first_tree.reset();
}

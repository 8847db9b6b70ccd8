// mm_profiler: the process-wide timing record, built on first use by get
// and destroyed at program exit.
//
// It holds two trees of timing nodes (each node owns its children), two
// counters, a selection index that the game state's mouse handler moves, an
// enabled flag and the clock's ticks per second. Nothing in the program
// records timings, so both trees stay empty.
//
// Main thread only.
#pragma once

#include "engine/core/mm_paged_array.h"
#include "engine/core/mm_scoped_ptr.h"

#include <cstdint>

struct mm_profiler_node {
    mm_profiler_node() = default;
    ~mm_profiler_node() { children.delete_all(); }
    mm_profiler_node(const mm_profiler_node&) = delete;
    mm_profiler_node& operator=(const mm_profiler_node&) = delete;

    mm_paged_array<mm_profiler_node*> children;
};

class mm_profiler {
public:
    static mm_profiler& get();

    mm_profiler();
    // The second tree goes first, then the first.
    ~mm_profiler();
    mm_profiler(const mm_profiler&) = delete;
    mm_profiler& operator=(const mm_profiler&) = delete;

    mm_scoped_ptr<mm_profiler_node> first_tree;
    mm_scoped_ptr<mm_profiler_node> second_tree;
    uint32_t first_value = 0;
    uint32_t second_value = 0;
    int selection = 0;
    bool enabled = true;
    uint64_t ticks_per_second = 0;
};

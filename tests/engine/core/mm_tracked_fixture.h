// A record that counts how many of its kind are alive, for the container
// tests that check elements and payloads are destroyed exactly once.
#pragma once

struct mm_tracked {
    static inline int alive = 0;

    int value;

    mm_tracked() : value(0) { ++alive; }
    explicit mm_tracked(int v) : value(v) { ++alive; }
    mm_tracked(const mm_tracked& other) : value(other.value) { ++alive; }
    mm_tracked& operator=(const mm_tracked&) = default;
    virtual ~mm_tracked() { --alive; }
};

// Deleted through a base pointer: the virtual destructor must run both.
struct mm_tracked_derived : mm_tracked {
    static inline int alive_derived = 0;

    explicit mm_tracked_derived(int v) : mm_tracked(v) { ++alive_derived; }
    ~mm_tracked_derived() override { --alive_derived; }
};

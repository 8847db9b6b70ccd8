// A growable array of records in one 16-byte aligned block.
//
// The array owns its storage and its elements. Capacity moves in whole steps:
// the capacity for n elements is 0 when n is 0 (the block is freed), else n
// rounded up to a multiple of STEP. When ZERO_FILL is set, slots gained by a
// capacity change start as zero bytes.
//
// Elements are moved as raw bytes when the block is reallocated, so an element
// type must not hold pointers into itself (every record, string and inner
// array of the engine qualifies; mm_map does not). New elements are
// value-initialised: zero bytes for plain records, the type's own default
// constructor where it has one (an empty mm_string, a default plane).
//
// Indexes are not checked in release builds: callers keep them below count().
// One thread at a time.
#pragma once

#include "platform/system/mm_memory.h"

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

// A size the 32-bit counts cannot express ends the program like a failed
// allocation.
[[noreturn]] inline void mm_capacity_overflow(const char* owner)
{
    fprintf(stderr, "%s : capacity overflow\n", owner);
    abort();
}

// The capacity for n elements with a step that is a power of two.
inline uint32_t mm_capacity_for(uint32_t n, uint32_t step)
{
    if (!n)
        return 0;
    uint64_t capacity = uint64_t((n - 1) & ~(step - 1)) + step;
    if (capacity > UINT32_MAX)
        mm_capacity_overflow("mm_capacity_for");
    return uint32_t(capacity);
}

template <typename T>
inline void mm_destroy(T* element)
{
    if (!std::is_trivially_destructible<T>::value)
        element->~T();
}

template <typename T, uint32_t STEP = 16, bool ZERO_FILL = true>
class mm_array {
    static_assert(STEP && !(STEP & (STEP - 1)), "mm_array: STEP must be a power of two");

public:
    mm_array() = default;
    ~mm_array() { clear(); }
    mm_array(const mm_array&) = delete;
    mm_array& operator=(const mm_array&) = delete;

    T* data() { return m_data; }
    const T* data() const { return m_data; }
    uint32_t count() const { return m_count; }
    uint32_t capacity() const { return m_capacity; }

    T& operator[](uint32_t i)
    {
        assert(i < m_count && "mm_array: index past count(); check it against count() first");
        return m_data[i];
    }
    const T& operator[](uint32_t i) const
    {
        assert(i < m_count && "mm_array: index past count(); check it against count() first");
        return m_data[i];
    }

    // Does not change count(); shrinking below it would drop live elements.
    void set_capacity(uint32_t n)
    {
        assert(n >= m_count && "mm_array: set_capacity below count(); remove or clear the elements first");
        uint32_t capacity = mm_capacity_for(n, STEP);
        if (capacity == m_capacity)
            return;
        m_data = static_cast<T*>(mm_aligned_realloc(m_data, size_t(capacity) * sizeof(T)));
        if (ZERO_FILL && capacity > m_capacity)
            memset(static_cast<void*>(m_data + m_capacity), 0, size_t(capacity - m_capacity) * sizeof(T));
        m_capacity = capacity;
    }

    // Appends one new element; earlier element addresses may change.
    T* add()
    {
        if (m_count == UINT32_MAX)
            mm_capacity_overflow("mm_array");
        set_capacity(m_count + 1);
        T* element = new (m_data + m_count) T();
        ++m_count;
        return element;
    }

    // Growing constructs the new elements; shrinking destroys the dropped ones.
    void resize(uint32_t n)
    {
        for (uint32_t i = n; i < m_count; ++i)
            mm_destroy(m_data + i);
        if (n < m_count)
            m_count = n;
        set_capacity(n);
        for (; m_count < n; ++m_count)
            new (m_data + m_count) T();
    }

    // The last element takes the place of element i; order is not kept.
    void remove_at_swap(uint32_t i)
    {
        assert(i < m_count && "mm_array: remove_at_swap past count()");
        mm_destroy(m_data + i);
        if (i + 1 < m_count)
            memcpy(static_cast<void*>(m_data + i), static_cast<const void*>(m_data + m_count - 1), sizeof(T));
        --m_count;
        set_capacity(m_count);
    }

    void clear()
    {
        for (uint32_t i = 0; i < m_count; ++i)
            mm_destroy(m_data + i);
        m_count = 0;
        free_storage();
    }

private:
    void free_storage()
    {
        mm_aligned_free(m_data);
        m_data = nullptr;
        m_capacity = 0;
    }

    T* m_data = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_count = 0;
};

// A binary min-heap of node pointers: the open set of the path search.
//
// A node's total is node->cost + node->estimate (cost so far and estimated
// rest, floats); the root has the smallest total and the children of i are
// 2i + 1 and 2i + 2. The heap holds the pointers only: the nodes belong to the
// caller.
//
// The pointers sit in one contiguous block: the first INLINE_NODES inside the
// heap itself (enough for a search bounded at 64 expansions, so a search
// never allocates), then a block from the engine allocator that doubles when
// full. The block never shrinks before the heap is destroyed. Growth copies
// the pointers in their places, so the heap's order, and with it the order
// of equal totals, does not depend on where they are kept. One thread at a
// time.
#pragma once

#include "engine/core/mm_array.h"
#include "platform/system/mm_memory.h"

#include <cassert>
#include <cstdint>
#include <cstring>

template <typename T>
class mm_heap {
public:
    static const uint32_t INLINE_NODES = 256;

    mm_heap() = default;
    ~mm_heap()
    {
        if (m_nodes != m_inline)
            mm_aligned_free(m_nodes);
    }
    mm_heap(const mm_heap&) = delete;
    mm_heap& operator=(const mm_heap&) = delete;

    uint32_t count() const { return m_count; }
    uint32_t capacity() const { return m_capacity; }
    T* operator[](uint32_t i) const
    {
        assert(i < m_count && "mm_heap: index past count(); check it against count() first");
        return m_nodes[i];
    }

    void push(T* node)
    {
        if (m_count == m_capacity)
            grow();
        m_nodes[m_count++] = node;
        uint32_t i = m_count - 1;
        while (i > 0) {
            uint32_t parent = (i - 1) / 2;
            if (!(total(parent) > total(i)))
                break;
            exchange(parent, i);
            i = parent;
        }
    }

    // Removes and returns the node with the smallest total; null when empty.
    T* pop()
    {
        assert(m_count && "mm_heap::pop on an empty heap; check count() first");
        uint32_t n = m_count;
        if (!n)
            return nullptr;
        T* top = m_nodes[0];
        m_nodes[0] = m_nodes[n - 1];
        m_count = --n;
        uint32_t i = 0;
        for (;;) {
            uint32_t left = 2 * i + 1;
            uint32_t right = left + 1;
            if (left >= n)
                break;
            // Between children of equal total the right one is taken.
            uint32_t child = (right < n && !(total(right) > total(left))) ? right : left;
            if (!(total(i) > total(child)))
                break;
            exchange(i, child);
            i = child;
        }
        return top;
    }

    // Restores the order after totals of queued nodes were lowered in place.
    // Walks the whole heap.
    void repair()
    {
        while (!repair_from(0, 1)) {
        }
        while (!repair_from(0, 2)) {
        }
    }

    // Restores the order after the total of one queued node was lowered in
    // place, leaving the heap as repair would: the node rises past every
    // parent whose total is strictly greater. One path up instead of whole
    // walks. False, with nothing changed, when node is not in the heap.
    bool repair_node(const T* node)
    {
        uint32_t n = m_count;
        uint32_t i = 0;
        while (i < n && m_nodes[i] != node)
            ++i;
        if (i == n)
            return false;
        while (i > 0) {
            uint32_t parent = (i - 1) / 2;
            if (!(total(parent) > total(i)))
                break;
            exchange(parent, i);
            i = parent;
        }
        return true;
    }

    // Orders the pair (a, b) and the subtree under b; true when nothing had
    // to move at this level, false after an exchange (the caller repeats).
    bool repair_from(uint32_t a, uint32_t b)
    {
        uint32_t n = m_count;
        if (a >= n || b >= n)
            return true;
        if (total(a) > total(b)) {
            exchange(a, b);
            return false;
        }
        uint32_t c = 2 * b;
        if (c + 1 < n) {
            while (!repair_from(b, c + 1)) {
                if (total(a) > total(b)) {
                    exchange(a, b);
                    return false;
                }
            }
        }
        if (c + 2 >= n)
            return true;
        for (;;) {
            if (repair_from(b, c + 2))
                return true;
            if (total(a) > total(b)) {
                exchange(a, b);
                return false;
            }
        }
    }

private:
    void grow()
    {
        if (m_capacity > UINT32_MAX / 2)
            mm_capacity_overflow("mm_heap");
        uint32_t capacity = m_capacity * 2;
        T** nodes = static_cast<T**>(mm_aligned_alloc(size_t(capacity) * sizeof(T*)));
        memcpy(nodes, m_nodes, size_t(m_count) * sizeof(T*));
        if (m_nodes != m_inline)
            mm_aligned_free(m_nodes);
        m_nodes = nodes;
        m_capacity = capacity;
    }

    float total(uint32_t i) const
    {
        const T* node = m_nodes[i];
        return node->cost + node->estimate;
    }

    void exchange(uint32_t a, uint32_t b)
    {
        T* held = m_nodes[a];
        m_nodes[a] = m_nodes[b];
        m_nodes[b] = held;
    }

    T** m_nodes = m_inline;
    uint32_t m_count = 0;
    uint32_t m_capacity = INLINE_NODES;
    T* m_inline[INLINE_NODES];
};

// A binary min-heap of node pointers: the open set of the path search.
//
// A node's total is node->cost + node->estimate (cost so far and estimated
// rest, floats); the root has the smallest total and the children of i are
// 2i + 1 and 2i + 2. The heap holds the pointers only: the nodes belong to the
// caller. Storage is an mm_paged_array of pointers. One thread at a time.
#pragma once

#include "engine/core/mm_paged_array.h"

#include <cassert>
#include <cstdint>

template <typename T>
class mm_heap {
public:
    uint32_t count() const { return m_nodes.count(); }
    T* operator[](uint32_t i) const { return m_nodes[i]; }

    void push(T* node)
    {
        m_nodes.add(node);
        uint32_t i = m_nodes.count() - 1;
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
        assert(m_nodes.count() && "mm_heap::pop on an empty heap; check count() first");
        uint32_t n = m_nodes.count();
        if (!n)
            return nullptr;
        T* top = m_nodes[0];
        m_nodes[0] = m_nodes[n - 1];
        m_nodes.remove_at(n - 1);
        --n;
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
        uint32_t n = m_nodes.count();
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
        uint32_t n = m_nodes.count();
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

    mm_paged_array<T*> m_nodes;
};

// A doubly linked list: queues, update lists, child lists, text lines.
//
// Each node is one 16-byte aligned block holding prev, next and the payload
// by value: a pointer in almost every list, an mm_string in a few. Nodes never
// move, so a node pointer stays valid until that node is removed.
//
// Payloads are owned as values: freeing a node runs the payload's destructor
// (a string's buffer goes with its node; a pointer payload is left alone).
// The delete_ operations also delete what pointer payloads point to (through
// the virtual destructor where there is one); remove_ operations only unlink.
// mm_owning_list<T> holds T pointers and deletes them all when destroyed.
// One thread at a time.
#pragma once

#include "engine/core/mm_array.h"
#include "platform/system/mm_memory.h"

#include <cassert>
#include <cstdint>
#include <new>

template <typename T>
struct mm_list_node {
    mm_list_node* prev;
    mm_list_node* next;
    T payload;
};

// What a list deletes for a payload beyond freeing its node.
template <typename T>
inline void mm_list_delete_payload(T&)
{
}

template <typename T>
inline void mm_list_delete_payload(T*& payload)
{
    delete payload;
    payload = nullptr;
}

template <typename T>
class mm_list {
public:
    using node = mm_list_node<T>;

    mm_list() = default;
    ~mm_list() { remove_all(); }
    mm_list(const mm_list&) = delete;
    mm_list& operator=(const mm_list&) = delete;

    node* head() const { return m_head; }
    node* tail() const { return m_tail; }
    uint32_t count() const { return m_count; }

    // Appends a copy of payload after the tail.
    T& add(const T& payload)
    {
        node* n = new_node(payload);
        n->prev = m_tail;
        n->next = nullptr;
        if (m_tail)
            m_tail->next = n;
        else
            m_head = n;
        m_tail = n;
        return n->payload;
    }

    // Inserts a copy of payload before the head.
    T& add_head(const T& payload)
    {
        node* n = new_node(payload);
        n->prev = nullptr;
        n->next = m_head;
        if (m_head)
            m_head->prev = n;
        else
            m_tail = n;
        m_head = n;
        return n->payload;
    }

    // Deletes the node's payload, then unlinks and frees the node; returns
    // the node that followed it.
    node* delete_at(node* n)
    {
        mm_list_delete_payload(n->payload);
        return remove_at(n);
    }

    // Unlinks and frees the node without deleting what its payload points
    // to; returns the node that followed it.
    node* remove_at(node* n)
    {
        assert(n && m_count && "mm_list: remove_at of a null node or on an empty list");
        node* next = n->next;
        if (n->prev)
            n->prev->next = next;
        else
            m_head = next;
        if (next)
            next->prev = n->prev;
        else
            m_tail = n->prev;
        free_node(n);
        --m_count;
        return next;
    }

    void delete_all()
    {
        while (m_head) {
            node* n = m_head;
            m_head = n->next;
            mm_list_delete_payload(n->payload);
            free_node(n);
            --m_count;
        }
        m_tail = nullptr;
    }

    void remove_all()
    {
        while (m_head) {
            node* n = m_head;
            m_head = n->next;
            free_node(n);
            --m_count;
        }
        m_tail = nullptr;
    }

private:
    // A node holding a copy of payload, counted but not yet linked.
    node* new_node(const T& payload)
    {
        if (m_count == UINT32_MAX)
            mm_capacity_overflow("mm_list");
        node* n = static_cast<node*>(mm_aligned_alloc(sizeof(node)));
        new (&n->payload) T(payload);
        ++m_count;
        return n;
    }

    static void free_node(node* n)
    {
        mm_destroy(&n->payload);
        mm_aligned_free(n);
    }

    node* m_head = nullptr;
    node* m_tail = nullptr;
    uint32_t m_count = 0;
};

template <typename T>
class mm_owning_list : public mm_list<T*> {
public:
    mm_owning_list() = default;
    ~mm_owning_list() { this->delete_all(); }
};

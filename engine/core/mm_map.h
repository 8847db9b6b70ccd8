// An ordered map: entries in a pool of fixed slots, indexed by an AA tree.
//
// Shapes in use: mm_map<mm_string, mm_string> (text tables, HTTP parameters),
// mm_map<float, T*> (ordered by a float key) and mm_map<T*> (a set of
// pointers: a resource queue's loaded objects).
//
// Ownership and storage: entries live in an mm_paged_array_base of 16-slot
// pages, so an entry never moves while it is in use; bit i of the used marks
// is set while slot i holds an entry. Free slots are reused lowest first, and
// the pool gives back its last page as soon as that page is empty. The map
// owns its keys and values; delete_all of a pointer set also deletes the
// objects.
//
// Index: root, then nil, a whole entry used as the sentinel (level 0; its
// parent, left and right point to itself). Every other entry has level >= 1;
// a left child is one level below its parent, a right child on the same
// level or one below, a right grandchild always below; entries above level 1
// have two children. There is one entry per key: string keys compare bytewise
// as unsigned characters, float keys by value, pointer keys by address.
//
// erase may move the key and value of the next or previous entry into the
// erased entry: entry pointers held across an erase must be looked up again.
// The map holds pointers into itself and cannot be copied or moved, nor kept
// in an mm_array. One thread at a time.
#pragma once

#include "engine/core/mm_array.h"
#include "engine/core/mm_bit_array.h"
#include "engine/core/mm_paged_array.h"
#include "engine/core/mm_string.h"
#include "engine/core/mm_swap.h"

#include <cassert>
#include <cstdint>
#include <new>
#include <type_traits>

template <typename K, typename V>
struct mm_map_entry {
    K key;
    V value;
    uint32_t slot;
    mm_map_entry* parent;
    mm_map_entry* left;
    mm_map_entry* right;
    uint32_t level;

    mm_map_entry() : key(), value() {}
    mm_map_entry(const K& k, const V& v) : key(k), value(v) {}
};

// The entry of a set: a key and no value.
template <typename K>
struct mm_map_entry<K, void> {
    K key;
    uint32_t slot;
    mm_map_entry* parent;
    mm_map_entry* left;
    mm_map_entry* right;
    uint32_t level;

    mm_map_entry() : key() {}
    explicit mm_map_entry(const K& k) : key(k) {}
};

// Key order: negative when a sorts before b, 0 when equal, else positive.
inline int mm_map_compare(const mm_string& a, const mm_string& b)
{
    return mm_string_compare(a.data(), b.data());
}

inline int mm_map_compare(const mm_string& a, const char* b)
{
    return mm_string_compare(a.data(), b);
}

// Unordered values (NaN) count as greater, so they always lead left and never
// match.
inline int mm_map_compare(float a, float b)
{
    if (a < b)
        return -1;
    return a == b ? 0 : 1;
}

template <typename A, typename B>
inline int mm_map_compare(A* a, B* b)
{
    uintptr_t x = reinterpret_cast<uintptr_t>(a);
    uintptr_t y = reinterpret_cast<uintptr_t>(b);
    return x < y ? -1 : (x == y ? 0 : 1);
}

template <typename K, typename V = void>
class mm_map {
public:
    using entry = mm_map_entry<K, V>;

    mm_map() : m_root(&m_nil), m_count(0)
    {
        m_nil.slot = UINT32_MAX;
        m_nil.parent = m_nil.left = m_nil.right = &m_nil;
        m_nil.level = 0;
    }
    ~mm_map() { clear(); }
    mm_map(const mm_map&) = delete;
    mm_map& operator=(const mm_map&) = delete;

    uint32_t count() const { return m_count; }
    uint32_t slot_capacity() const { return m_slots.slot_capacity(); }
    // The index, for walks that need its shape: nil() stands for "none".
    const entry* root() const { return m_root; }
    const entry* nil() const { return &m_nil; }

    // Adds key with value, or gives an existing key the new value; returns
    // the entry.
    template <typename W = V>
    entry* insert(const K& key, const std::enable_if_t<!std::is_void<W>::value, W>& value)
    {
        bool found = false;
        entry* e = find_or_add(key, &found, value);
        if (found)
            e->value = value;
        return e;
    }

    // Adds key to a set; an existing key is left as it is.
    template <typename W = V, std::enable_if_t<std::is_void<W>::value, int> = 0>
    entry* insert(const K& key)
    {
        bool found = false;
        return find_or_add(key, &found);
    }

    // The entry holding key, or null.
    template <typename Q>
    entry* find(const Q& key) const
    {
        entry* e = m_root;
        while (e != &m_nil) {
            int order = mm_map_compare(e->key, key);
            if (!order)
                return e;
            e = order < 0 ? e->right : e->left;
        }
        return nullptr;
    }

    // The entry with the smallest key, or null.
    entry* first() const
    {
        if (m_root == &m_nil)
            return nullptr;
        return leftmost(m_root);
    }

    // The entry with the next larger key, or null.
    entry* next(const entry* e) const
    {
        if (e->right != &m_nil)
            return leftmost(e->right);
        while (e->parent != &m_nil) {
            if (e->parent->left == e)
                return e->parent;
            e = e->parent;
        }
        return nullptr;
    }

    // Removes e from the map (see the header note on entry pointers).
    void erase(entry* e)
    {
        assert(e && e != &m_nil && m_used.get(e->slot) && "mm_map::erase: not an entry of this map");
        entry* leaf = e;
        if (e->left != &m_nil || e->right != &m_nil) {
            // In an AA tree both neighbours of an inner entry are leaves.
            leaf = e->left == &m_nil ? leftmost(e->right) : rightmost(e->left);
            mm_swap(e->key, leaf->key);
            swap_values(e, leaf, std::is_void<V>());
        }
        entry* parent = leaf->parent;
        replace_child(parent, leaf, &m_nil);
        release_slot(leaf);
        --m_count;
        for (entry* t = parent; t != &m_nil; t = t->parent)
            t = rebalance_after_erase(t);
    }

    // Destroys every entry and frees the pool: the map is empty again.
    void clear()
    {
        uint32_t i = 0;
        while (m_used.find(&i, true, i)) {
            m_slots.slot(i)->~entry();
            ++i;
        }
        m_slots.set_capacity(0);
        m_used.set_bit_count(0);
        m_root = &m_nil;
        m_count = 0;
        m_free_from = 0;
    }

    // A pointer set deletes the object behind every key, then empties itself.
    void delete_all()
    {
        static_assert(std::is_pointer<K>::value, "mm_map::delete_all is for maps keyed by pointers");
        uint32_t i = 0;
        while (m_used.find(&i, true, i)) {
            delete m_slots.slot(i)->key;
            ++i;
        }
        clear();
    }

private:
    template <typename... A>
    entry* find_or_add(const K& key, bool* found, const A&... value)
    {
        entry* parent = &m_nil;
        entry* e = m_root;
        int order = 0;
        while (e != &m_nil) {
            order = mm_map_compare(e->key, key);
            if (!order) {
                *found = true;
                return e;
            }
            parent = e;
            e = order < 0 ? e->right : e->left;
        }
        if (m_count == UINT32_MAX)
            mm_capacity_overflow("mm_map");
        entry* added = take_slot(key, value...);
        added->parent = parent;
        added->left = added->right = &m_nil;
        added->level = 1;
        if (parent == &m_nil)
            m_root = added;
        else if (order < 0)
            parent->right = added;
        else
            parent->left = added;
        ++m_count;
        for (entry* q = parent; q != &m_nil; q = q->parent)
            q = split(skew(q));
        return added;
    }

    template <typename... A>
    entry* take_slot(const A&... fields)
    {
        // Every slot below m_free_from is used, so the search for the lowest
        // free slot starts there.
        uint32_t i = 0;
        if (!m_used.find(&i, false, m_free_from)) {
            m_slots.set_capacity(m_slots.slot_capacity() + 1);
            m_used.set_bit_count(m_slots.slot_capacity());
            m_used.find(&i, false, m_free_from);
        }
        m_used.set(i);
        m_free_from = i + 1;
        entry* e = new (m_slots.slot(i)) entry(fields...);
        e->slot = i;
        return e;
    }

    void release_slot(entry* e)
    {
        uint32_t slot = e->slot;
        e->~entry();
        m_used.clear(slot);
        if (slot < m_free_from)
            m_free_from = slot;
        uint32_t capacity = m_slots.slot_capacity();
        uint32_t used = 0;
        while (capacity && !m_used.find(&used, true, capacity - MM_PAGE_SLOTS)) {
            m_slots.set_capacity(capacity - MM_PAGE_SLOTS);
            capacity = m_slots.slot_capacity();
            m_used.set_bit_count(capacity);
        }
    }

    static void swap_values(entry* a, entry* b, std::false_type) { mm_swap(a->value, b->value); }
    static void swap_values(entry*, entry*, std::true_type) {}

    entry* leftmost(entry* e) const
    {
        while (e->left != &m_nil)
            e = e->left;
        return e;
    }

    entry* rightmost(entry* e) const
    {
        while (e->right != &m_nil)
            e = e->right;
        return e;
    }

    void replace_child(entry* parent, entry* old_child, entry* new_child)
    {
        if (parent == &m_nil)
            m_root = new_child;
        else if (parent->left == old_child)
            parent->left = new_child;
        else
            parent->right = new_child;
    }

    // Rotates right when t's left child is on t's level; returns the entry
    // now at t's place.
    entry* skew(entry* t)
    {
        entry* l = t->left;
        if (t == &m_nil || l == &m_nil || l->level != t->level)
            return t;
        t->left = l->right;
        if (l->right != &m_nil)
            l->right->parent = t;
        l->parent = t->parent;
        replace_child(t->parent, t, l);
        l->right = t;
        t->parent = l;
        return l;
    }

    // Rotates left and raises the new top when t's right grandchild is on
    // t's level; returns the entry now at t's place.
    entry* split(entry* t)
    {
        entry* r = t->right;
        if (t == &m_nil || r == &m_nil || r->right == &m_nil || r->right->level != t->level)
            return t;
        t->right = r->left;
        if (r->left != &m_nil)
            r->left->parent = t;
        r->parent = t->parent;
        replace_child(t->parent, t, r);
        r->left = t;
        t->parent = r;
        ++r->level;
        return r;
    }

    entry* rebalance_after_erase(entry* t)
    {
        uint32_t lower = t->left->level < t->right->level ? t->left->level : t->right->level;
        uint32_t should = lower + 1;
        if (t->level > should) {
            t->level = should;
            if (t->right->level > should)
                t->right->level = should;
        }
        t = skew(t);
        skew(t->right);
        skew(t->right->right);
        t = split(t);
        split(t->right);
        return t;
    }

    mm_paged_array_base<entry> m_slots;
    mm_bit_array m_used;
    entry* m_root;
    entry m_nil;
    uint32_t m_count;
    uint32_t m_free_from = 0;
};

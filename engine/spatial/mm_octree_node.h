// One cell of an mm_octree.
//
// A node owns its children and its items (and through them the payloads).
// bounds is the union of the boxes of its items and of its children's bounds;
// it means nothing while empty is set, which holds exactly when the node has
// neither items nor children. Child k lies on the + side of the cell centre
// on x when bit 0 of k is set, on y for bit 1, on z for bit 2. One thread at
// a time.
#pragma once

#include "engine/math/mm_aabb.h"
#include "engine/spatial/mm_octree_item.h"
#include "engine/core/mm_paged_array.h"

template <typename T>
class mm_octree_node {
public:
    static const int CHILD_COUNT = 8;

    mm_octree_node() = default;
    ~mm_octree_node() { clear(); }
    mm_octree_node(const mm_octree_node&) = delete;
    mm_octree_node& operator=(const mm_octree_node&) = delete;

    // Deletes every child (with everything below it) and every item with its
    // payload; the node becomes empty.
    void clear()
    {
        for (mm_octree_node*& child : children) {
            delete child;
            child = nullptr;
        }
        items.delete_all();
        empty = true;
    }

    bool has_children() const
    {
        for (const mm_octree_node* child : children)
            if (child)
                return true;
        return false;
    }

    mm_aabb bounds;
    mm_octree_node* parent = nullptr;
    mm_octree_node* children[CHILD_COUNT] = {};
    mm_paged_array<mm_octree_item<T>*> items;
    bool empty = true;
};

// One entry of an mm_octree: a box, the node that holds it and its payload.
//
// The item owns its payload: deleting the item deletes the payload (through
// T's destructor). Items are made and deleted only by their octree; holders
// keep the pointer mm_octree::insert returned until they remove the item or
// the octree is cleared. One thread at a time.
#pragma once

#include "engine/math/mm_aabb.h"

template <typename T>
class mm_octree_node;

template <typename T>
class mm_octree_item {
public:
    mm_octree_item(const mm_aabb& item_bounds, mm_octree_node<T>* holder, T* owned_payload)
        : bounds(item_bounds), node(holder), payload(owned_payload)
    {
    }
    ~mm_octree_item() { delete payload; }
    mm_octree_item(const mm_octree_item&) = delete;
    mm_octree_item& operator=(const mm_octree_item&) = delete;

    mm_aabb bounds;
    mm_octree_node<T>* node;
    T* payload;
};

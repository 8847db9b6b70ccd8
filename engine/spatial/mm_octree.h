// mm_octree: a loose octree of axis-aligned boxes, each carrying a payload of
// type T, for culling against frustum planes.
//
// An item's cell is chosen by its centre and size alone: it descends from the
// root while the offset to the child cell centres (a quarter of world_size at
// the root, halved per level) is greater than its size, so inserting never
// splits or moves other items. Every node keeps the union of the boxes below
// it and a query skips a whole subtree with one box test per plane.
//
// The tree owns its nodes, its items and their payloads: remove_item and
// clear delete the payloads. Item pointers stay valid until their removal or
// the next clear. A plane {d, normal} keeps the side where normal . p >= d; a
// box is outside when d > normal . p for its corner farthest along the
// normal. One thread at a time.
#pragma once

#include "engine/math/mm_aabb.h"
#include "engine/core/mm_array.h"
#include "engine/spatial/mm_octree_item.h"
#include "engine/spatial/mm_octree_node.h"
#include "engine/core/mm_paged_array.h"
#include "engine/math/mm_plane.h"
#include "engine/math/mm_vec3.h"

#include <cassert>
#include <cmath>

template <typename T>
class mm_octree {
public:
    using item = mm_octree_item<T>;
    using node = mm_octree_node<T>;

    mm_octree(const mm_vec3& root_centre, float root_world_size, float smallest_item_size)
        : centre(root_centre), world_size(root_world_size), min_item_size(smallest_item_size)
    {
        assert(std::isfinite(root_world_size) && root_world_size > 0.0f &&
               "mm_octree: world_size must be a positive finite edge length");
        assert(std::isfinite(smallest_item_size) && smallest_item_size > 0.0f &&
               "mm_octree: min_item_size must be positive and finite, or deep items never stop descending");
    }
    ~mm_octree() { root.clear(); }
    mm_octree(const mm_octree&) = delete;
    mm_octree& operator=(const mm_octree&) = delete;

    // Takes payload into a new item with item_bounds, placed by item_centre
    // and size (the largest extent of the bounds; sizes below min_item_size
    // count as min_item_size). Null, with the payload not taken, when the
    // centre, the size or the bounds are not finite numbers: such an item has
    // no cell.
    item* insert(const mm_vec3& item_centre, const mm_aabb& item_bounds, float size, T* payload)
    {
        if (!finite(item_centre) || !finite(item_bounds.min) || !finite(item_bounds.max) || !std::isfinite(size))
            return nullptr;
        if (size < min_item_size)
            size = min_item_size;
        node* n = &root;
        mm_vec3 cell = centre;
        float half = world_size * 0.25f;
        while (half > size) {
            grow(*n, item_bounds);
            int k = (item_centre.x >= cell.x ? 1 : 0) | (item_centre.y >= cell.y ? 2 : 0) |
                    (item_centre.z >= cell.z ? 4 : 0);
            node*& child = n->children[k];
            if (!child) {
                child = new node;
                child->parent = n;
                child->bounds = item_bounds;
                child->empty = false;
            }
            cell.x += (k & 1) ? half : -half;
            cell.y += (k & 2) ? half : -half;
            cell.z += (k & 4) ? half : -half;
            half *= 0.5f;
            n = child;
        }
        grow(*n, item_bounds);
        return n->items.add(new item(item_bounds, n, payload));
    }

    // Deletes the item with its payload, then walks up from its node: a
    // node left with nothing is deleted, the others recompute their bounds.
    void remove_item(item* doomed)
    {
        node* n = doomed->node;
        uint32_t count = n->items.count();
        uint32_t i = 0;
        while (i < count && n->items[i] != doomed)
            ++i;
        assert(i < count && "mm_octree: remove_item of an item this tree does not hold");
        if (i == count)
            return;
        n->items.delete_at(i);
        n->empty = !n->has_children() && !n->items.count();
        for (;;) {
            if (!n->empty) {
                recompute_bounds(*n);
            }
            node* parent = n->parent;
            if (!parent)
                return;
            if (n->empty) {
                for (node*& child : parent->children)
                    if (child == n)
                        child = nullptr;
                delete n;
                parent->empty = !parent->has_children() && !parent->items.count();
            }
            n = parent;
        }
    }

    // Appends every item whose box is not wholly outside one of the planes:
    // depth first, each node's children (in index order) before its own
    // items.
    void query(const mm_array<mm_plane>& planes, mm_paged_array<item*>& out) const
    {
        if (!root.empty)
            query_node(root, planes.data(), planes.count(), out);
    }

    // Deletes every node, item and payload; the tree is empty again.
    void clear() { root.clear(); }

    node root;
    mm_vec3 centre;
    float world_size;
    float min_item_size;

private:
    static bool finite(const mm_vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    static void grow(node& n, const mm_aabb& box)
    {
        if (n.empty) {
            n.bounds = box;
            n.empty = false;
            return;
        }
        grow_box(n.bounds, box);
    }

    static void grow_box(mm_aabb& bounds, const mm_aabb& box)
    {
        if (box.min.x < bounds.min.x) bounds.min.x = box.min.x;
        if (box.min.y < bounds.min.y) bounds.min.y = box.min.y;
        if (box.min.z < bounds.min.z) bounds.min.z = box.min.z;
        if (box.max.x > bounds.max.x) bounds.max.x = box.max.x;
        if (box.max.y > bounds.max.y) bounds.max.y = box.max.y;
        if (box.max.z > bounds.max.z) bounds.max.z = box.max.z;
    }

    static void recompute_bounds(node& n)
    {
        bool first = true;
        for (node* child : n.children) {
            if (!child)
                continue;
            if (first)
                n.bounds = child->bounds;
            else
                grow_box(n.bounds, child->bounds);
            first = false;
        }
        for (uint32_t i = 0; i < n.items.count(); ++i) {
            if (first)
                n.bounds = n.items[i]->bounds;
            else
                grow_box(n.bounds, n.items[i]->bounds);
            first = false;
        }
    }

    static bool outside(const mm_aabb& box, const mm_plane* planes, uint32_t plane_count)
    {
        for (uint32_t p = 0; p < plane_count; ++p) {
            const mm_vec3& normal = planes[p].normal;
            float x = normal.x > 0.0f ? box.max.x : box.min.x;
            float y = normal.y > 0.0f ? box.max.y : box.min.y;
            float z = normal.z > 0.0f ? box.max.z : box.min.z;
            if (planes[p].d > normal.x * x + normal.y * y + normal.z * z)
                return true;
        }
        return false;
    }

    static void query_node(const node& n, const mm_plane* planes, uint32_t plane_count, mm_paged_array<item*>& out)
    {
        if (outside(n.bounds, planes, plane_count))
            return;
        for (const node* child : n.children)
            if (child)
                query_node(*child, planes, plane_count, out);
        for (uint32_t i = 0; i < n.items.count(); ++i) {
            item* it = n.items[i];
            if (!outside(it->bounds, planes, plane_count))
                out.add(it);
        }
    }
};

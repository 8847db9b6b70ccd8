// c_scene_path: the path network that characters walk: named nodes joined by
// pairs of directed links, and the cover points joined to it when a level
// starts.
//
// Ownership: the network owns its nodes and cover points; each node owns the
// links leaving it. Node order is the index order of the level file; node
// removal moves the last node into the freed slot. Nodes and links live in
// the network's own blocks, filled in the order they are made (file order
// on load); blocks never move and a freed place is reused by the next node
// or link made, so a node keeps its address until it is removed and a link
// until its pair is unlinked. Every removal of a pair or a node is announced
// first to removal_hook (not owned; may be null).
//
// Invariant after every operation: each link's opposite->opposite is the
// link itself, and the opposite lies in the link's target. Main thread only.
#pragma once

#include <cfloat>

#include "game/world/c_scene_path_cover_point.h"
#include "game/world/c_scene_path_link.h"
#include "game/world/c_scene_path_local.h"
#include "game/world/c_scene_path_node.h"
#include "game/world/c_scene_path_removal_hook.h"
#include "engine/core/mm_block_pool.h"
#include "engine/core/mm_map.h"
#include "engine/core/mm_paged_array.h"
#include "engine/math/mm_segment.h"
#include "engine/files/mm_xml_archive.h"

class mm_context;

class c_scene_path {
public:
    c_scene_path();
    c_scene_path(const c_scene_path&) = delete;
    c_scene_path& operator=(const c_scene_path&) = delete;

    c_scene_path_node* add_node(float x, float y, float z);
    // Unlinks the node from every neighbour, then deletes it; the last node
    // takes its slot. Nothing when the node is not in the network.
    void remove_node(c_scene_path_node* node);
    // A pair a -> b and b -> a with the straight 3D distance as length, the
    // unit direction ((1, 0, 0) for coincident nodes) and new-link values
    // otherwise. Returns the link appended to b. Touches the two nodes alone
    // (lifts join their cabin to a floor with no network at hand).
    static c_scene_path_link* link_nodes(c_scene_path_node* a, c_scene_path_node* b);
    // Removes every link between a and b, both ways; returns a.
    c_scene_path_node* unlink_nodes(c_scene_path_node* a, c_scene_path_node* b);
    // Of the first node named name_a that has one, its first link to a node
    // named name_b; null when none.
    c_scene_path_link* find_link(const mm_string& name_a, const mm_string& name_b) const;
    // Every opposite equal to old_link becomes new_link.
    void replace_opposite_link(const c_scene_path_link* old_link, c_scene_path_link* new_link);
    c_scene_path_node* find_node(const mm_string& name) const;
    // Position of node in nodes, or -1.
    int32_t index_of(const c_scene_path_node* node) const;
    // Every node's position in nodes, for many look-ups.
    void index_nodes(mm_map<const c_scene_path_node*, int32_t>* indices) const;

    // Appended with cover type 1.
    c_scene_path_cover_point* add_cover_point(float x, float y, float z);
    // Order of the others is kept; nothing when absent.
    void remove_cover_point(c_scene_path_cover_point* point);

    // The point of the network nearest to (x, y, z): its link, the fraction
    // along it and the point. Outputs untouched when there is no link.
    void find_nearest_link_point(float x, float y, float z, c_scene_path_link** link, float* fraction,
                                 mm_vec3* point) const;
    // The same among the points accept(const mm_vec3&) takes.
    template <typename Accept>
    void find_nearest_link_point(const mm_vec3& p, Accept accept, c_scene_path_link** link, float* fraction,
                                 mm_vec3* point) const;
    // Editor picking: nearest node position / link segment to the segment;
    // the first found keeps a tie; null for an empty network.
    c_scene_path_node* pick_node(const mm_segment& segment) const;
    c_scene_path_link* pick_link(const mm_segment& segment) const;

    // Editor repair: removes nodes lying on another node and pairs doubled
    // between two nodes, printing a line for each.
    void validate();
    // Joins every cover point to the nearest point of the network with a new
    // node of its cover type (once per level start). A network without
    // links joins nothing.
    void connect_cover_points();

    void links_to_indices();
    // Keeps only links whose target and opposite indices lie in range and
    // whose opposite leads back to them alone (silently dropping the rest);
    // indices name the lists as read. A drop moves the node's last link
    // into the gap.
    void links_from_indices();

    // Level-file binding of "nodes" and "cover_points". Writing first turns
    // link pointers into indices; reading appends, then resolves them, drops
    // broken links, recomputes every link from the node positions and
    // classifies ladder tops.
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);

    void draw_editor(mm_context* context) const;

    // Deletes every node (with its links) and cover point at once, for a
    // new level; the hook is not told.
    void clear();

private:
    // Declared ahead of nodes: the blocks outlive every node and link.
    mm_block_pool m_node_pool;
    mm_block_pool m_link_pool;

public:
    mm_owning_paged_array<c_scene_path_node> nodes;
    mm_owning_paged_array<c_scene_path_cover_point> cover_points;
    c_scene_path_removal_hook* removal_hook;

private:
    // A link taken out of its source's list, before it is freed.
    struct taken_link {
        c_scene_path_link* link;
        c_scene_path_node* source;
    };
    // A new node in the network's blocks, making its links there.
    c_scene_path_node* make_node();
    // Tells the hook of each pair once, then frees both links.
    void free_pairs(mm_array<taken_link>& taken);
};

template <typename Accept>
void c_scene_path::find_nearest_link_point(const mm_vec3& p, Accept accept, c_scene_path_link** link,
                                           float* fraction, mm_vec3* point) const
{
    float best = FLT_MAX;
    for (uint32_t i = 0; i < nodes.count(); ++i) {
        const c_scene_path_node* source = nodes[i];
        const mm_vec3& a = source->position;
        for (uint32_t j = 0; j < source->links.count(); ++j) {
            c_scene_path_link* l = source->links[j];
            float t = c_scene_path_link_fraction(p, a, l->target->position, l->length);
            mm_vec3 candidate = a + l->direction * (l->length * t);
            float d = c_scene_path_distance_sq(candidate, p);
            if (d < best && accept(candidate)) {
                best = d;
                *link = l;
                *fraction = t;
                *point = candidate;
            }
        }
    }
}

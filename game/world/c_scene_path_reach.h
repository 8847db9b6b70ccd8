// c_scene_path_reach: the points of the path network within a reach of a
// point of it, walked outward along every way the network goes from there
// (level, up and down stairs and ladders, through door links, past
// branches; a dead end stops its way), nearest first.
//
// A search keeps its ways in fixed room (WAY_COUNT; a way beyond that is
// not followed), so searching allocates nothing. A way that branches at a
// node passes its rank on: the ways a search started with are ranked by how
// much each goes along the direction it was started with, and points the
// same distance out are offered in that order.
//
// It points into the network and owns nothing. Main thread only.
#pragma once

#include "game/world/c_scene_path_link.h"
#include "game/world/c_scene_path_node.h"
#include "engine/math/mm_vec3.h"

// A point of the network: on node, or along link (leaving node) at
// fraction of it.
struct c_scene_path_point {
    const c_scene_path_node* node;
    const c_scene_path_link* link;
    float fraction;
};

class c_scene_path_reach {
public:
    // The ways a search follows at once; a network branches little within
    // the reaches searched.
    enum : int { WAY_COUNT = 16 };

    // One way a search goes along the network: along link from source,
    // along from it, with the rank of the way it started as.
    struct way {
        const c_scene_path_link* link; // null once the way has ended
        const c_scene_path_node* source;
        float along;
        float length;
        int rank;

        mm_vec3 point() const
        {
            const mm_vec3& a = source->position;
            return length > 0.0f ? a + (link->target->position - a) * (along / length) : a;
        }
    };

    // Whether a search may go along link: to a node, and open or through a
    // door.
    static bool walkable(const c_scene_path_link* link);

    // The ways from at, ranked most along first first; with side +1 only
    // those along first, with -1 only the others, with 0 all.
    void start(const c_scene_path_point& at, const mm_vec3& first, int side);

    // Every way on by step; a way past a node offers the node's point to
    // passed and goes on along each other walkable link of it. True once
    // passed takes one.
    template <typename Passed>
    bool advance(float step, Passed passed);

    // Offers take the points of the network along it from start up to
    // reach, nearest first and on a tie the way most along first first:
    // every step along each way, or with nodes_only only the nodes passed.
    // With one_side, every point of the ways along first before the others.
    // True once take took one.
    template <typename Take>
    static bool take_along(const c_scene_path_point& start, const mm_vec3& first, float reach, float step,
                           bool nodes_only, bool one_side, Take take);

    way ways[WAY_COUNT];
    int count = 0;
    // How many ways the search started with (ranks 0 to ranks - 1).
    int ranks = 0;

private:
    void add(const c_scene_path_link* link, const c_scene_path_node* source, float along, int rank);
};

template <typename Passed>
bool c_scene_path_reach::advance(float step, Passed passed)
{
    const int before = count;
    for (int i = 0; i < before; ++i) {
        way& w = ways[i];
        if (!w.link)
            continue;
        w.along += step;
        while (w.link && w.along > w.length) {
            const float over = w.along - w.length;
            const c_scene_path_node* node = w.link->target;
            if (passed(node->position))
                return true;
            const c_scene_path_link* back = w.link->opposite;
            const c_scene_path_link* next = nullptr;
            for (uint32_t l = 0; l < node->links.count(); ++l) {
                const c_scene_path_link* link = node->links[l];
                if (link == back || !walkable(link))
                    continue;
                if (next)
                    add(link, node, over, w.rank);
                else
                    next = link;
            }
            w.link = next;
            if (next) {
                w.source = node;
                w.along = over;
                w.length = (next->target->position - node->position).length();
            }
        }
    }
    return false;
}

template <typename Take>
bool c_scene_path_reach::take_along(const c_scene_path_point& start, const mm_vec3& first, float reach, float step,
                                    bool nodes_only, bool one_side, Take take)
{
    c_scene_path_reach search;
    const int sides[2] = {one_side ? 1 : 0, -1};
    for (int pass = 0; pass < (one_side ? 2 : 1); ++pass) {
        search.start(start, first, sides[pass]);
        const int steps = int(reach / step + 0.5f);
        auto passed = [&](const mm_vec3& node) { return nodes_only && take(node); };
        for (int k = 1; k <= steps && search.count > 0; ++k) {
            if (search.advance(step, passed))
                return true;
            if (nodes_only)
                continue;
            for (int rank = 0; rank < search.ranks; ++rank)
                for (int i = 0; i < search.count; ++i) {
                    const way& w = search.ways[i];
                    if (w.link && w.rank == rank && take(w.point()))
                        return true;
                }
        }
    }
    return false;
}

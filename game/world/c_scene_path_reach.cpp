/*
 * Sets up the ways from which advance and take_along walk the network. start collects the ways
 * leaving a point, sorts them by how far each follows the given direction, then filters them by
 * side and numbers the ranks. advance later adds branches through the same add, passing on the
 * rank of the way they split from.
 */
#include "game/world/c_scene_path_reach.h"

#include <utility>

bool c_scene_path_reach::walkable(const c_scene_path_link* link)
{
    return link->walkable();
}

void c_scene_path_reach::add(const c_scene_path_link* link, const c_scene_path_node* source, float along, int rank)
{
    if (count == WAY_COUNT)
        return;
    // This is the straight distance, not link->length, which counts z at one tenth; along is
    // measured on the same scale.
    const float length = (link->target->position - source->position).length();
    ways[count++] = {link, source, along, length, rank};
}

void c_scene_path_reach::start(const c_scene_path_point& at, const mm_vec3& first, int side)
{
    count = 0;
    if (at.link && at.link->target && at.fraction > 0.0f && at.fraction < 1.0f) {
        // Standing along a link, he may go either way along it.
        add(at.link, at.node, 0.0f, 0);
        // The length is known only once add has measured it. At fraction 0.25 of a length of 8,
        // this way starts 2 along and the opposite one 6 along.
        ways[count - 1].along = at.fraction * ways[count - 1].length;
        if (at.link->opposite) {
            add(at.link->opposite, at.link->target, 0.0f, 0);
            ways[count - 1].along = (1.0f - at.fraction) * ways[count - 1].length;
        }
    } else {
        // A fraction of 1 or more stands on the link's target; otherwise the point counts as being
        // on its node.
        const c_scene_path_node* node = at.link && at.fraction >= 1.0f ? at.link->target : at.node;
        if (!node)
            return;
        for (uint32_t i = 0; i < node->links.count(); ++i)
            if (walkable(node->links[i]))
                add(node->links[i], node, 0.0f, 0);
    }
    // Rank by how much each way goes along first (a stable sort: the
    // network's link order keeps a tie).
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && mm_vec3_dot(ways[j].link->direction, first) >
                                    mm_vec3_dot(ways[j - 1].link->direction, first);
             --j)
            std::swap(ways[j], ways[j - 1]);
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        // A way at right angles to first gives 0 and so falls on the -1 side.
        const bool along_first = mm_vec3_dot(ways[i].link->direction, first) > 0.0f;
        if (side == 0 || (side > 0) == along_first) {
            ways[kept] = ways[i];
            // Ranks are renumbered without gaps after the filter, because take_along goes through
            // 0 to ranks - 1.
            ways[kept].rank = kept;
            ++kept;
        }
    }
    count = ranks = kept;
}

/*
 * Checks the pairing of a path network, builds grid networks and records removal announcements for
 * the path tests. The check and the builder use the network's lists directly; the hook sees an
 * edit only if it was installed as the network's removal_hook beforehand.
 */
#include "tests/game/world/c_scene_path_fixture.h"

::testing::AssertionResult c_scene_path_is_paired(const c_scene_path& path)
{
    for (uint32_t i = 0; i < path.nodes.count(); ++i) {
        const c_scene_path_node* node = path.nodes[i];
        if (node->search_record)
            return ::testing::AssertionFailure() << "node " << i << " keeps a search record";
        for (uint32_t j = 0; j < node->links.count(); ++j) {
            const c_scene_path_link* link = node->links[j];
            const c_scene_path_link* opposite = link->opposite;
            if (!link->target || !opposite)
                return ::testing::AssertionFailure() << "node " << i << " link " << j << " has no target or opposite";
            // The opposite's target is compared with the node being walked, so a link stored in
            // the wrong node's list fails even when both links name each other.
            if (opposite->opposite != link || opposite->target != node)
                return ::testing::AssertionFailure() << "node " << i << " link " << j << " is not paired";
            bool found = false;
            for (uint32_t k = 0; k < link->target->links.count(); ++k)
                found = found || link->target->links[k] == opposite;
            if (!found)
                return ::testing::AssertionFailure() << "node " << i << " link " << j << ": opposite not in target";
        }
    }
    return ::testing::AssertionSuccess();
}

void c_scene_path_build_grid(c_scene_path& path, uint32_t width, uint32_t height)
{
    // Nodes already present keep their indices, and grid node (x, y) lands at first + y * width +
    // x: with first 0 and width 100, (3, 2) is node 203.
    uint32_t first = path.nodes.count();
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            path.add_node(float(x), float(y), 0.0f);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            c_scene_path_node* node = path.nodes[first + y * width + x];
            if (x + 1 < width)
                path.link_nodes(node, path.nodes[first + y * width + x + 1]);
            if (y + 1 < height)
                path.link_nodes(node, path.nodes[first + (y + 1) * width + x]);
        }
    }
}

void c_scene_path_recording_hook::removing_links(c_scene_path_link* link, c_scene_path_link* opposite)
{
    EXPECT_EQ(link, opposite->opposite);
    EXPECT_EQ(opposite, link->opposite);
    // Both ends are still readable through the pair.
    EXPECT_EQ(link->target, opposite->opposite->target);
    EXPECT_EQ(opposite->target, link->opposite->target);
    pairs.emplace_back(link, opposite);
}

void c_scene_path_recording_hook::removing_node(c_scene_path_node* node)
{
    // A node has to be announced after its last pair is gone, so removing_links calls for its
    // pairs come before this one.
    EXPECT_EQ(0u, node->links.count());
    nodes.push_back(node);
}

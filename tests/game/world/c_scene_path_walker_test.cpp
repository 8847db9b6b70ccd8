/*
 * Checks the search that plans a walker's route: the links it stores, the fraction at which to
 * stop on the last one, whether the walker must first turn, and the point reached. The fixture's
 * tests plan over a small corridor with a spur, and the free-standing ones build networks of their
 * own for the search limit, equal costs, a crowded node and a grid. The last test edits a network,
 * searches it from every node, refreshes the search tables and searches again, and wants identical
 * results. The network must still be paired after the searches.
 */
#include "tests/game/world/c_scene_path_fixture.h"
#include "game/world/c_scene_path_walker.h"
#include "game/world/doors/c_scene_door_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

const float UNWRITTEN = -7.0f;

// A corridor of nodes 10 apart along x: n0 (0, 0) .. n3 (30, 0), and a spur
// from n1 up to n4 (10, 10).
class c_scene_path_walker_test : public ::testing::Test {
protected:
    // The order of adding fixes the indices that the tests use: the corridor takes 0 to 3 and the
    // end of the spur 4, so the next node a test adds is 5.
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i)
            path.add_node(10.0f * float(i), 0, 0);
        for (int i = 0; i < 3; ++i)
            path.link_nodes(n(i), n(i + 1));
        path.add_node(10, 10, 0);
        path.link_nodes(n(1), n(4));
        for (uint32_t i = 0; i < path.nodes.count(); ++i)
            path.nodes[i]->update_links();
    }
    void TearDown() override { EXPECT_TRUE(c_scene_path_is_paired(path)); }

    c_scene_path_node* n(int i) { return path.nodes[uint32_t(i)]; }
    c_scene_path_link* l(int from, int to) { return n(from)->find_link_to(n(to)); }

    // Runs the search with every output at a recognisable value first.
    bool search(const mm_vec3& target)
    {
        // The outputs start with values that a search has to change to be noticed. A search that
        // finds nothing still empties the route and clears turn, but leaves stop and reached
        // unwritten.
        route.clear();
        *route.add() = l(3, 2); // emptied by the search
        stop = UNWRITTEN;
        turn = true;
        reached = {UNWRITTEN, UNWRITTEN, UNWRITTEN};
        bool found = walker.find_route(target, &route, &stop, &turn, &reached);
        EXPECT_TRUE(c_scene_path_is_paired(path));
        return found;
    }

    std::vector<c_scene_path_link*> route_links() const
    {
        return std::vector<c_scene_path_link*>(route.data(), route.data() + route.count());
    }

    c_scene_path path;
    c_scene_path_walker walker;
    mm_array<c_scene_path_link*> route;
    float stop = 0.0f;
    bool turn = false;
    mm_vec3 reached;
};

TEST_F(c_scene_path_walker_test, routes_are_stored_last_link_first_with_the_stop_fraction_and_turn)
{
    typedef std::vector<std::pair<int, int>> links;
    // On a node, turn compares the first link with facing. On a link it goes by the link's
    // direction: "from a link, ahead" has facing false and needs no turn. What is left of the
    // walker's own link is not stored, so "from a link, behind over its start" lists just the
    // spur.
    struct route_case {
        const char* what;
        int node, link_to; // walker's node, and the link it is on (-1: none)
        float fraction;
        bool facing;
        mm_vec3 target;
        links expected; // (from, to), last to take first
        float stop;
        bool turn;
        mm_vec3 reached;
    };
    // The stop fraction runs in the direction of walking: (25, 1) falls on x = 25, halfway from n2
    // to n3. With an empty route it belongs to the walker's own link or, after a turn, to the
    // opposite: from x = 18 back to 13 the stop is 7 of 10 from n2, hence 0.7 and not 0.3.
    const route_case cases[] = {
        {"along the corridor", 0, -1, 0, true, {25, 1, 0}, {{2, 3}, {1, 2}, {0, 1}}, 0.5f, false, {25, 0, 0}},
        {"the first link against the facing", 0, -1, 0, false, {25, 1, 0}, {{2, 3}, {1, 2}, {0, 1}}, 0.5f, true, {25, 0, 0}},
        {"back along the corridor", 3, -1, 0, true, {5, -1, 0}, {{1, 0}, {2, 1}, {3, 2}}, 0.5f, true, {5, 0, 0}},
        {"up the spur", 0, -1, 0, true, {10.5f, 7, 0}, {{1, 4}, {0, 1}}, 0.7f, false, {10, 7, 0}},
        {"to a node: the last link ends there", 0, -1, 0, true, {30.05f, 0, 0}, {{2, 3}, {1, 2}, {0, 1}}, 1.0f, false, {30, 0, 0}},
        {"from a link, ahead", 0, 1, 0.5f, false, {25, 0, 0}, {{2, 3}, {1, 2}}, 0.5f, false, {25, 0, 0}},
        {"from a link, behind over its start", 1, 2, 0.5f, true, {10, 5, 0}, {{1, 4}}, 0.5f, true, {10, 5, 0}},
        {"on the own link, ahead", 1, 2, 0.2f, true, {17, 3, 0}, {}, 0.7f, false, {17, 0, 0}},
        {"on the own link, behind", 1, 2, 0.8f, true, {13, -3, 0}, {}, 0.7f, true, {13, 0, 0}},
        {"on the own link, level with the walker", 1, 2, 0.5f, true, {15, 5, 0}, {}, 0.5f, false, {15, 0, 0}},
    };
    for (const route_case& c : cases) {
        SCOPED_TRACE(c.what);
        walker.node = n(c.node);
        walker.link = c.link_to < 0 ? nullptr : l(c.node, c.link_to);
        walker.fraction = c.fraction;
        walker.facing = c.facing;
        EXPECT_TRUE(search(c.target));
        std::vector<c_scene_path_link*> expected;
        for (const std::pair<int, int>& e : c.expected)
            expected.push_back(l(e.first, e.second));
        EXPECT_EQ(expected, route_links());
        EXPECT_FLOAT_EQ(c.stop, stop);
        EXPECT_EQ(c.turn, turn);
        EXPECT_NEAR(c.reached.x, reached.x, 1e-4f);
        EXPECT_NEAR(c.reached.y, reached.y, 1e-4f);
        EXPECT_NEAR(c.reached.z, reached.z, 1e-4f);
    }
}

TEST_F(c_scene_path_walker_test, a_walker_at_its_target_or_off_the_network_finds_nothing)
{
    walker.node = n(1);
    walker.link = l(1, 2);
    walker.fraction = 0.5f;
    struct none_case {
        const char* what;
        mm_vec3 target;
    };
    // The walker is at x = 15. The second target is 0.04 + 0.04 + 0.01 = 0.09 away in squared
    // distance, just under 0.1.
    const none_case cases[] = {
        {"at the walker", {15, 0, 0}},
        {"within sqrt(0.1)", {15.2f, 0.2f, 0.1f}},
    };
    for (const none_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(search(c.target));
        EXPECT_EQ(0u, route.count());
        EXPECT_FALSE(turn);
        EXPECT_EQ(UNWRITTEN, stop);
        EXPECT_EQ(UNWRITTEN, reached.x);
    }

    // A node without links gives the search nothing to expand, so it fails even though the target
    // is far away.
    walker.node = path.add_node(50, 50, 0);
    walker.link = nullptr;
    EXPECT_FALSE(search({0, 0, 0}));
    EXPECT_EQ(0u, route.count());
    EXPECT_EQ(UNWRITTEN, stop);
}

TEST(c_scene_path_walker, a_search_stops_after_64_expansions_with_the_best_point_so_far)
{
    // A corridor of 100 nodes one apart; the target lies past its far end.
    c_scene_path path;
    c_scene_path_build_grid(path, 100, 1);
    c_scene_path_walker walker;
    walker.node = path.nodes[0];
    mm_array<c_scene_path_link*> route;
    float stop = 0.0f;
    bool turn = true;
    mm_vec3 reached;
    // Nodes 0 to 63 are expanded, and the link out of node 63 ends at node 64, the nearest point
    // to 200 so far. Running out of expansions still returns true, so a caller has to look at
    // reached to tell a partial route from a full one.
    EXPECT_TRUE(walker.find_route({200, 0, 0}, &route, &stop, &turn, &reached));
    // 64 nodes expanded: the last link tried ends at node 64.
    EXPECT_EQ(64.0f, reached.x);
    ASSERT_EQ(64u, route.count());
    EXPECT_EQ(path.nodes[64], route[0]->target);
    EXPECT_EQ(path.nodes[1], route[63]->target);
    EXPECT_EQ(1.0f, stop);
    EXPECT_FALSE(turn);
    EXPECT_TRUE(c_scene_path_is_paired(path));

    // Within reach it is exact.
    EXPECT_TRUE(walker.find_route({40.5f, 0, 0}, &route, &stop, &turn, &reached));
    // The links from 0-1 to 40-41 make 41, with the target halfway along the last. The 64 links of
    // the first search are replaced, not added to.
    EXPECT_EQ(41u, route.count());
    EXPECT_FLOAT_EQ(0.5f, stop);
    EXPECT_TRUE(c_scene_path_is_paired(path));
}

// A way a chapter closes with no door on it (a flooded bed) is planned
// around, or not at all; a way a shut door closes is planned through, the
// walker opening the door on the way.
TEST_F(c_scene_path_walker_test, a_way_closed_without_a_door_is_planned_around_and_a_doors_way_through)
{
    // A bridge n1-n5-n2 over the corridor's link n1-n2.
    path.add_node(15, 5, 0);
    // The bridge is two links of about 7.07, together 14.14 against 10 for the straight link, so
    // the search prefers the corridor while that is open.
    path.link_nodes(n(1), n(5));
    path.link_nodes(n(5), n(2));
    for (uint32_t i = 0; i < path.nodes.count(); ++i)
        path.nodes[i]->update_links();
    // Each link of a pair has its own passable flag, so both directions are set. Passing true
    // opens the pair again.
    auto close = [this](int a, int b, bool passable) {
        n(a)->set_passable(l(a, b), passable);
        n(b)->set_passable(l(b, a), passable);
    };
    auto takes = [this](int a, int b) {
        for (c_scene_path_link* link : route_links())
            if (link == l(a, b))
                return true;
        return false;
    };
    walker.node = n(0);
    walker.facing = true;

    close(1, 2, false);
    ASSERT_TRUE(search({30, 0, 0}));
    EXPECT_EQ(30.0f, reached.x);
    EXPECT_FALSE(takes(1, 2));
    EXPECT_TRUE(takes(1, 5) && takes(5, 2));

    // With the bridge closed too, the walk ends at the nearest point it can
    // reach, on this side.
    close(5, 2, false);
    ASSERT_TRUE(search({30, 0, 0}));
    // The end of the half bridge, n5 at (15, 5), is about 15.8 from the target, while n1 is 20
    // away, so the nearest point on this side has x = 15.
    EXPECT_LE(reached.x, 15.0f);
    EXPECT_FALSE(takes(1, 2) || takes(5, 2));

    // Reopened, the straight way again; shut by a door, still straight.
    close(5, 2, true);
    close(1, 2, true);
    ASSERT_TRUE(search({30, 0, 0}));
    EXPECT_TRUE(takes(1, 2));
    c_scene_door_object door;
    // The door is written straight into the links, so the search's own record of them is refreshed
    // by hand. The pair is then closed just as before, and the door alone decides between going
    // through and going round.
    l(1, 2)->door = &door;
    l(2, 1)->door = &door;
    n(1)->refresh_search_link(l(1, 2));
    n(2)->refresh_search_link(l(2, 1));
    close(1, 2, false);
    ASSERT_TRUE(search({30, 0, 0}));
    EXPECT_TRUE(takes(1, 2));
    // The door is a local and is gone before the fixture's path, so the links drop their pointers
    // to it here.
    l(1, 2)->door = nullptr;
    l(2, 1)->door = nullptr;
}

TEST(c_scene_path_walker, equal_costs_through_either_end_go_through_the_links_target)
{
    // a (10, 0) below the middle of the link b (0, 10) - c (20, 10).
    c_scene_path path;
    c_scene_path_node* a = path.add_node(10, 0, 0);
    c_scene_path_node* b = path.add_node(0, 10, 0);
    c_scene_path_node* c = path.add_node(20, 10, 0);
    path.link_nodes(a, b);
    path.link_nodes(a, c);
    path.link_nodes(b, c);
    for (uint32_t i = 0; i < path.nodes.count(); ++i)
        path.nodes[i]->update_links();
    c_scene_path_walker walker;
    walker.node = a;
    mm_array<c_scene_path_link*> route;
    float stop = 0.0f;
    bool turn = true;
    mm_vec3 reached;
    // Either way costs 14.14 to a corner and 10 more to the middle. The pair was linked from b to
    // c, so the tie goes to c, and the last link is walked from c towards b.
    ASSERT_TRUE(walker.find_route({10, 10, 0}, &route, &stop, &turn, &reached));
    ASSERT_EQ(2u, route.count());
    EXPECT_EQ(c->find_link_to(b), route[0]);
    EXPECT_EQ(a->find_link_to(c), route[1]);
    EXPECT_EQ(0.5f, stop);
    EXPECT_FALSE(turn);
    EXPECT_TRUE(c_scene_path_is_paired(path));
}

TEST(c_scene_path_walker, a_hub_of_300_links_is_searched_whole)
{
    // Expanding the hub makes a record for each of its neighbours at once.
    c_scene_path path;
    c_scene_path_node* hub = path.add_node(0, 0, 0);
    // The hub has index 0, so nodes[k] stands at (k, 1) and the target is exactly node 200.
    for (int i = 0; i < 300; ++i)
        path.link_nodes(hub, path.add_node(float(i + 1), 1, 0));
    c_scene_path_walker walker;
    walker.node = hub;
    mm_array<c_scene_path_link*> route;
    float stop = 0.0f;
    bool turn = false;
    mm_vec3 reached;
    ASSERT_TRUE(walker.find_route({200, 1, 0}, &route, &stop, &turn, &reached));
    ASSERT_EQ(1u, route.count());
    EXPECT_EQ(path.nodes[200], route[0]->target);
    EXPECT_EQ(1.0f, stop);
    EXPECT_TRUE(c_scene_path_is_paired(path));
}

TEST(c_scene_path_walker, a_grid_search_takes_a_route_of_the_right_length)
{
    c_scene_path path;
    c_scene_path_build_grid(path, 8, 8);
    c_scene_path_walker walker;
    walker.node = path.nodes[0];
    mm_array<c_scene_path_link*> route;
    float stop = 0.0f;
    bool turn = false;
    mm_vec3 reached;
    // Nodes are numbered along rows of eight, so (5, 3) is node 3 * 8 + 5 = 29, and the shortest
    // way takes 5 + 3 = 8 links. Many routes have that length, which is why the checks are on
    // count and connection and not on particular links.
    ASSERT_TRUE(walker.find_route({5, 3, 0}, &route, &stop, &turn, &reached));
    EXPECT_EQ(path.nodes[0], route[route.count() - 1]->opposite->target);
    // The route is connected from its last element to its first.
    for (uint32_t i = route.count() - 1; i > 0; --i)
        EXPECT_EQ(route[i]->target, route[i - 1]->opposite->target);
    EXPECT_EQ(path.nodes[3 * 8 + 5], route[0]->target);
    EXPECT_EQ(8u, route.count());
    EXPECT_EQ(1.0f, stop);
    EXPECT_TRUE(c_scene_path_is_paired(path));
}

// One search's outputs, with the route as (source node, link position) pairs.
struct search_outcome {
    bool found;
    std::vector<std::pair<int32_t, int32_t>> route;
    float stop;
    bool turn;
    float reached[3];
    bool operator==(const search_outcome& o) const
    {
        // The floats are compared by their bits: a difference in the last digit fails, and 0 and
        // -0 count as different.
        return found == o.found && route == o.route && memcmp(&stop, &o.stop, sizeof stop) == 0 &&
               turn == o.turn && memcmp(reached, o.reached, sizeof reached) == 0;
    }
};

// Searches from every node of the network to a few points across it.
std::vector<search_outcome> search_everywhere(const c_scene_path& path)
{
    const mm_vec3 targets[] = {{3.3f, 0.2f, 0}, {0.5f, 4.1f, 0}, {4, 4, 0}, {2.2f, 2.6f, 0}, {-1, 2, 0}};
    std::vector<search_outcome> outcomes;
    c_scene_path_walker walker;
    mm_array<c_scene_path_link*> route;
    for (uint32_t i = 0; i < path.nodes.count(); ++i) {
        walker.node = path.nodes[i];
        for (const mm_vec3& target : targets) {
            // Zeroed for each search, because one that finds nothing leaves stop and reached
            // unwritten and the comparison by bits needs settled values there.
            search_outcome o = {};
            mm_vec3 reached = {};
            o.found = walker.find_route(target, &route, &o.stop, &o.turn, &reached);
            for (uint32_t k = 0; k < route.count(); ++k) {
                const c_scene_path_node* source = route[k]->opposite->target;
                // Stays -1 if the source's list does not hold the link.
                int32_t at = -1;
                for (uint32_t j = 0; j < source->links.count(); ++j)
                    if (source->links[j] == route[k])
                        at = int32_t(j);
                o.route.emplace_back(path.index_of(source), at);
            }
            memcpy(o.reached, &reached, sizeof o.reached);
            outcomes.push_back(o);
        }
    }
    return outcomes;
}

TEST(c_scene_path_walker, searches_read_links_as_they_are_after_every_kind_of_edit)
{
    // The search reads each node's first links through a table of their
    // targets and lengths; after each edit its results must be those of
    // tables made afresh.
    struct edit {
        const char* name;
        // A plain function pointer, so an edit captures nothing and works on the path it is given.
        // Each gets a fresh 5 by 5 grid, in which node 12 is the middle one, at (2, 2).
        void (*apply)(c_scene_path& path);
    };
    const edit edits[] = {
        {"a node moved and measured again",
         [](c_scene_path& path) {
             path.nodes[12]->position = {1.2f, 3.6f, 0.0f};
             path.nodes[12]->update_links();
         }},
        {"one link measured from a fixture",
         [](c_scene_path& path) {
             // One pair is measured again, each direction from its own source node, while the
             // other links of node 7 keep their lengths from before the move.
             path.nodes[7]->position = {2.0f, 3.5f, 0.0f};
             c_scene_path_link* link = path.nodes[7]->links[1];
             link->update_geometry(path.nodes[7]);
             link->opposite->update_geometry(link->target);
         }},
        {"links reordered in the list directly",
         [](c_scene_path& path) {
             for (uint32_t n : {6u, 12u, 18u}) {
                 // The first link is taken out and put back at the end through the array itself,
                 // so no method of the node is told that the order has changed.
                 mm_array<c_scene_path_link*>& links = path.nodes[n]->links;
                 c_scene_path_link* first = links[0];
                 links.remove_at_swap(0);
                 *links.add() = first;
             }
         }},
        {"a node with more links than the table holds",
         [](c_scene_path& path) {
             for (uint32_t n : {0u, 4u, 20u, 24u, 6u, 8u})
                 path.link_nodes(path.nodes[12], path.nodes[n]);
             path.nodes[12]->update_links();
         }},
        {"pairs unlinked and linked again",
         [](c_scene_path& path) {
             // Two pairs are taken apart and one comes back, linked from its other end; 12 and 7
             // stay unlinked.
             path.unlink_nodes(path.nodes[12], path.nodes[13]);
             path.unlink_nodes(path.nodes[12], path.nodes[7]);
             path.link_nodes(path.nodes[13], path.nodes[12]);
             path.nodes[12]->position = {2.4f, 2.3f, 0.0f};
             path.nodes[12]->update_links();
         }},
        {"a node removed, the last one taking its slot",
         [](c_scene_path& path) { path.remove_node(path.nodes[11]); }},
        {"ways closed and one opened again with no door on them",
         [](c_scene_path& path) {
             for (uint32_t n : {7u, 12u, 13u}) {
                 c_scene_path_link* link = path.nodes[n]->links[0];
                 path.nodes[n]->set_passable(link, false);
                 link->target->set_passable(link->opposite, false);
             }
             c_scene_path_link* link = path.nodes[13]->links[0];
             path.nodes[13]->set_passable(link, true);
             link->target->set_passable(link->opposite, true);
         }},
    };
    for (const edit& e : edits) {
        SCOPED_TRACE(e.name);
        c_scene_path path;
        c_scene_path_build_grid(path, 5, 5);
        e.apply(path);
        // Has to run before the refresh, while the tables are as the edit left them. Two rounds on
        // refreshed tables would agree even if an edit had left a table out of date.
        std::vector<search_outcome> kept = search_everywhere(path);
        for (uint32_t i = 0; i < path.nodes.count(); ++i)
            path.nodes[i]->refresh_search_links();
        EXPECT_TRUE(search_everywhere(path) == kept);
        EXPECT_TRUE(c_scene_path_is_paired(path));
    }
}

} // namespace

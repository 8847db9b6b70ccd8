#include "tests/game/world/c_scene_path_fixture.h"
#include "game/world/c_scene_path_reach.h"
#include "game/world/doors/c_scene_door_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A floor of four nodes one apart along x, n0 (0, 0) .. n3 (3, 0), with
// n0 a dead end; from n1 stairs up to n4 (2, 1); from n2 a ladder up to
// n5 (2, 2); from n3 a shut door's link to n6 (4, 0) and on to n7 (5, 0);
// from n6 a link shut with no door (a blocked way) to n8 (4, -1).
class c_scene_path_reach_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        const float at[][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {2, 1}, {2, 2}, {4, 0}, {5, 0}, {4, -1}};
        for (const auto& p : at)
            path.add_node(p[0], p[1], 0.0f);
        const int links[][2] = {{0, 1}, {1, 2}, {2, 3}, {1, 4}, {2, 5}, {3, 6}, {6, 7}, {6, 8}};
        for (const auto& l : links)
            path.link_nodes(n(l[0]), n(l[1]));
        for (uint32_t i = 0; i < path.nodes.count(); ++i)
            path.nodes[i]->update_links();
        for (c_scene_path_link* shut : {l(3, 6), l(6, 3)}) {
            shut->passable = false;
            shut->door = &door;
        }
        l(6, 8)->passable = false;
        l(8, 6)->passable = false;
    }

    c_scene_path_node* n(int i) { return path.nodes[uint32_t(i)]; }
    c_scene_path_link* l(int from, int to) { return n(from)->find_link_to(n(to)); }

    // Every point offered, in order, none taken.
    std::vector<mm_vec3> offered(const c_scene_path_point& start, const mm_vec3& first, float reach, bool nodes_only,
                                 bool one_side)
    {
        std::vector<mm_vec3> points;
        c_scene_path_reach::take_along(start, first, reach, 0.25f, nodes_only, one_side, [&](const mm_vec3& p) {
            points.push_back(p);
            return false;
        });
        return points;
    }

    static bool has(const std::vector<mm_vec3>& points, float x, float y)
    {
        for (const mm_vec3& p : points)
            if (std::fabs(p.x - x) < 1e-4f && std::fabs(p.y - y) < 1e-4f)
                return true;
        return false;
    }

    c_scene_path path;
    c_scene_door_object door;
};

TEST_F(c_scene_path_reach_test, nodes_within_reach_come_nearest_first_along_every_way)
{
    const c_scene_path_point at_n2 = {n(2), nullptr, 0.0f};
    const std::vector<mm_vec3> nodes = offered(at_n2, {1, 0, 0}, 2.5f, true, false);
    // Along the floor both ways, up the ladder, and on through the door's
    // link past n3; the stairs' head lies 1 + 1.41 out, within reach.
    for (int i : {1, 3, 5, 0, 6, 4})
        EXPECT_TRUE(has(nodes, n(i)->position.x, n(i)->position.y)) << "node " << i;
    // The blocked link and what lies past reach are never offered.
    EXPECT_FALSE(has(nodes, 4.0f, -1.0f));
    EXPECT_FALSE(has(nodes, 5.0f, 0.0f));
    // n1 and n3 a step out, both before the ladder's head two steps out.
    ASSERT_GE(nodes.size(), 3u);
    EXPECT_TRUE(has({nodes[0], nodes[1]}, 1.0f, 0.0f));
    EXPECT_TRUE(has({nodes[0], nodes[1]}, 3.0f, 0.0f));
}

TEST_F(c_scene_path_reach_test, spots_on_a_tie_come_the_first_way_first_and_stop_at_a_dead_end)
{
    const c_scene_path_point at_n1 = {n(1), nullptr, 0.0f};
    const std::vector<mm_vec3> spots = offered(at_n1, {-1, 0, 0}, 1.5f, false, false);
    // The first spot is a step toward -x, the way asked first.
    ASSERT_FALSE(spots.empty());
    EXPECT_NEAR(spots[0].x, 0.75f, 1e-4f);
    EXPECT_NEAR(spots[0].y, 0.0f, 1e-4f);
    // Past the dead end at n0 nothing more lies that way.
    for (const mm_vec3& p : spots)
        EXPECT_GE(p.x, -1e-4f);
    // Up the stairs too.
    bool on_stairs = false;
    for (const mm_vec3& p : spots)
        on_stairs = on_stairs || (p.y > 0.1f && p.y < 0.9f && std::fabs(p.x - (1.0f + p.y)) < 1e-4f);
    EXPECT_TRUE(on_stairs);
}

TEST_F(c_scene_path_reach_test, one_side_offers_every_spot_the_first_way_before_any_other)
{
    const c_scene_path_point at_n2 = {n(2), nullptr, 0.0f};
    const std::vector<mm_vec3> spots = offered(at_n2, {1, 0, 0}, 1.0f, false, true);
    // Every spot ahead (past n2 toward n3 and the door) before the first
    // behind (toward n1); the ladder's lie neither ahead nor behind.
    size_t last_ahead = 0;
    size_t first_behind = spots.size();
    for (size_t i = 0; i < spots.size(); ++i) {
        if (spots[i].x > 2.0f + 1e-4f)
            last_ahead = i;
        if (spots[i].x < 2.0f - 1e-4f && first_behind == spots.size())
            first_behind = i;
    }
    ASSERT_LT(first_behind, spots.size());
    EXPECT_LT(last_ahead, first_behind);
}

TEST_F(c_scene_path_reach_test, a_start_along_a_link_goes_both_ways_and_a_taken_point_ends_the_search)
{
    const c_scene_path_point halfway = {n(1), l(1, 2), 0.5f};
    const std::vector<mm_vec3> spots = offered(halfway, {1, 0, 0}, 0.5f, false, false);
    EXPECT_TRUE(has(spots, 1.75f, 0.0f));
    EXPECT_TRUE(has(spots, 1.25f, 0.0f));
    int calls = 0;
    EXPECT_TRUE(c_scene_path_reach::take_along(halfway, {1, 0, 0}, 2.0f, 0.25f, false, false,
                                               [&](const mm_vec3&) { return ++calls == 3; }));
    EXPECT_EQ(calls, 3);
}

} // namespace

// Route editing: adding, removing and picking route points.
#include "c_scene.h"
#include "c_scene_level_fixture.h"
#include "c_scene_route.h"
#include "mm_unit_context_fixture.h"

#include <gtest/gtest.h>

TEST(c_scene_route, a_new_route_holds_one_point_and_is_appended)
{
    c_scene_route routes;
    c_scene_route_object* first = routes.add_route(1, 2, 3);
    c_scene_route_object* second = routes.add_route(4, 5, 6);
    ASSERT_EQ(2u, routes.routes.count());
    EXPECT_EQ(first, routes.at(0));
    EXPECT_EQ(second, routes.at(1));
    ASSERT_EQ(1u, second->points.count());
    EXPECT_FLOAT_EQ(5.0f, second->points[0].position.y);
    EXPECT_FLOAT_EQ(0.0f, second->points[0].wait);
}

TEST(c_scene_route, picking_takes_the_nearest_point_and_the_earlier_on_a_tie)
{
    c_scene_route routes;
    c_scene_route_object* route = nullptr;
    c_scene_route_point* point = nullptr;
    mm_segment segment;
    segment.start = {0, 10, 0};
    segment.end = {0, -10, 0};
    routes.pick_point(segment, &route, &point);
    EXPECT_EQ(nullptr, route);
    EXPECT_EQ(nullptr, point);

    c_scene_route_object* a = routes.add_route(3, 0, 0);
    c_scene_route_object* b = routes.add_route(-2, 0, 0); // ties with a's second point
    a->points.add()->position = {2, 0, 0};
    b->points.add()->position = {0, 20, 1}; // past the segment's end: 10 away
    struct {
        const char* what;
        mm_vec3 start, end;
        c_scene_route_object* route;
        uint32_t point;
    } cases[] = {
        {"tie between routes: the earlier route", {0, 10, 0}, {0, -10, 0}, a, 1},
        {"nearest by projection", {3, 10, 0}, {3, -10, 0}, a, 0},
        {"clamped to the segment's end", {0, 30, 1}, {0, 25, 1}, b, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        segment.start = c.start;
        segment.end = c.end;
        routes.pick_point(segment, &route, &point);
        EXPECT_EQ(c.route, route);
        EXPECT_EQ(&c.route->points[c.point], point);
    }

    // Within one route, the earlier point of two at the same distance.
    c_scene_route one;
    c_scene_route_object* r = one.add_route(1, 0, 0);
    r->points.add()->position = {-1, 0, 0};
    segment.start = {0, 5, 0};
    segment.end = {0, -5, 0};
    one.pick_point(segment, &route, &point);
    EXPECT_EQ(&r->points[0], point);
}

TEST(c_scene_route, removing_a_route_leaves_the_stubs_alone)
{
    mm_unit_context unit;
    c_scene scene;
    c_scene_load_text(&unit.context, &scene, "routes/scene.xml", c_scene_full_level);
    c_scene_route_object* first = scene.routes.at(0);
    c_scene_route_object* second = scene.routes.at(1);
    c_scene_character_stub* stub = scene.characters.stubs.head()->payload;
    ASSERT_EQ(second, stub->route);

    c_scene_route stranger;
    c_scene_route_object* foreign = stranger.add_route(0, 0, 0);
    scene.routes.remove_route(foreign);
    EXPECT_EQ(2u, scene.routes.routes.count());

    scene.routes.remove_route(first);
    ASSERT_EQ(1u, scene.routes.routes.count());
    EXPECT_EQ(second, scene.routes.at(0));
    EXPECT_EQ(second, stub->route) << "stubs keep their route pointers";
    EXPECT_EQ(first, scene.characters.stubs.tail()->payload->route) << "even a removed one: the editor clears them";
    scene.characters.stubs.tail()->payload->route = nullptr;
}

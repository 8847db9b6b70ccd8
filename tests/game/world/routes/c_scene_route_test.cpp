// Route editing: adding, removing and picking route points.
#include "game/world/c_scene.h"
#include "tests/game/world/c_scene_level_fixture.h"
#include "game/world/routes/c_scene_route.h"
#include "tests/engine/app/draw_recorder_fixture.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Walks the linked list from its head and gives null when there are fewer routes than asked for,
// so a wrong count fails a comparison instead of reading past the end.
c_scene_route_object* route_at(const c_scene_route& routes, int index)
{
    mm_list<c_scene_route_object*>::node* n = routes.routes.head();
    for (int i = 0; n && i < index; ++i)
        n = n->next;
    return n ? n->payload : nullptr;
}

} // namespace

// The point sits where the route was added and has a wait of 0. New routes go to the tail, so list
// order is the order of adding, which decides ties when picking.
TEST(c_scene_route, a_new_route_holds_one_point_and_is_appended)
{
    c_scene_route routes;
    c_scene_route_object* first = routes.add_route(1, 2, 3);
    c_scene_route_object* second = routes.add_route(4, 5, 6);
    ASSERT_EQ(2u, routes.routes.count());
    EXPECT_EQ(first, route_at(routes, 0));
    EXPECT_EQ(second, route_at(routes, 1));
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
    // With no routes to pick from, both results are null.
    routes.pick_point(segment, &route, &point);
    EXPECT_EQ(nullptr, route);
    EXPECT_EQ(nullptr, point);

    // For the line x = 0 the distances are 3 and 2 for this route's points and 2 for the next
    // route's first, so its second point wins by coming earlier in the list.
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
        // The result is the address of the element inside the route, not a copy, so the editor can
        // change the point through it.
        EXPECT_EQ(&c.route->points[c.point], point);
    }

    // Within one route, the earlier point of two at the same distance.
    c_scene_route one;
    // Both points are 1 from the line, on opposite sides.
    c_scene_route_object* r = one.add_route(1, 0, 0);
    r->points.add()->position = {-1, 0, 0};
    segment.start = {0, 5, 0};
    segment.end = {0, -5, 0};
    one.pick_point(segment, &route, &point);
    EXPECT_EQ(&r->points[0], point);
}

// In the loaded level the first stub follows the second route and the last stub follows the first,
// so removing the first route affects one stub's pointer and not the other's.
TEST(c_scene_route, removing_a_route_leaves_the_stubs_alone)
{
    mm_unit_context unit;
    c_scene scene;
    c_scene_load_text(&unit.context, &scene, "routes/scene.xml", c_scene_full_level);
    c_scene_route_object* first = route_at(scene.routes, 0);
    c_scene_route_object* second = route_at(scene.routes, 1);
    c_scene_character_stub* stub = scene.characters.stubs.head()->payload;
    ASSERT_EQ(second, stub->route);

    c_scene_route stranger;
    c_scene_route_object* foreign = stranger.add_route(0, 0, 0);
    // A route belonging to another list is not found, and nothing is removed.
    scene.routes.remove_route(foreign);
    EXPECT_EQ(2u, scene.routes.routes.count());

    scene.routes.remove_route(first);
    ASSERT_EQ(1u, scene.routes.routes.count());
    EXPECT_EQ(second, route_at(scene.routes, 0));
    EXPECT_EQ(second, stub->route) << "stubs keep their route pointers";
    EXPECT_EQ(first, scene.characters.stubs.tail()->payload->route) << "even a removed one: the editor clears them";
    // Does the editor's part here, so no stub still refers to the removed route when the scene is
    // destroyed.
    scene.characters.stubs.tail()->payload->route = nullptr;
}

// Each point gives a cross of two strokes reaching 0.2 to each side, followed by an edge from the
// point before it. The first point's edge comes from the last point, which closes the loop. A
// single point has no edge, so the total is 2 + 3 * 3 = 11 lines.
TEST(c_scene_route, the_editor_draws_crosses_and_closed_loops_in_the_route_colours)
{
    mm_unit_context unit;
    draw_recorder recorder;
    unit.context.current_camera = &recorder.camera;
    c_scene_route routes;
    routes.add_route(1, 1, 5);
    c_scene_route_object* loop = routes.add_route(0, 0, 0);
    loop->points.add()->position = {4, 0, 0};
    loop->points.add()->position = {4, 4, 0};

    // Red is in the lowest byte and alpha in the highest.
    const uint32_t white = 0xffffffff, purple = 0xbbaa00aa; // (170, 0, 170, 187)
    const uint32_t point = 0xbb00ffff, chosen_point = 0xff00ffff; // (255, 255, 0, 187 or 255)
    // The selected route has white edges, and its selected point differs from the others only in
    // being fully opaque.
    routes.draw_editor(&unit.context, loop, &loop->points[1]);
    struct line {
        mm_vec3 from, to;
        uint32_t colour;
    };
    const std::vector<line> expected = {
        {{0.8f, 0.8f, 5}, {1.2f, 1.2f, 5}, point}, // the lone point: its cross only
        {{1.2f, 0.8f, 5}, {0.8f, 1.2f, 5}, point},
        {{-0.2f, -0.2f, 0}, {0.2f, 0.2f, 0}, point},
        {{0.2f, -0.2f, 0}, {-0.2f, 0.2f, 0}, point},
        {{4, 4, 0}, {0, 0, 0}, white}, // from the last point to the first
        {{3.8f, -0.2f, 0}, {4.2f, 0.2f, 0}, chosen_point},
        {{4.2f, -0.2f, 0}, {3.8f, 0.2f, 0}, chosen_point},
        {{0, 0, 0}, {4, 0, 0}, white},
        {{3.8f, 3.8f, 0}, {4.2f, 4.2f, 0}, point},
        {{4.2f, 3.8f, 0}, {3.8f, 4.2f, 0}, point},
        {{4, 0, 0}, {4, 4, 0}, white},
    };
    // Checked first, because the loop indexes the recorded lines by the expected count. The order
    // of the lines counts too.
    ASSERT_EQ(expected.size(), recorder.lines.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].colour, recorder.lines[i].colour);
        EXPECT_FLOAT_EQ(expected[i].from.x, recorder.lines[i].from.x);
        EXPECT_FLOAT_EQ(expected[i].from.y, recorder.lines[i].from.y);
        EXPECT_FLOAT_EQ(expected[i].from.z, recorder.lines[i].from.z);
        EXPECT_FLOAT_EQ(expected[i].to.x, recorder.lines[i].to.x);
        EXPECT_FLOAT_EQ(expected[i].to.y, recorder.lines[i].to.y);
        EXPECT_FLOAT_EQ(expected[i].to.z, recorder.lines[i].to.z);
    }

    // The recorder keeps adding lines, so the first drawing has to go before the second is
    // counted.
    recorder.lines.clear();
    routes.draw_editor(&unit.context, nullptr, nullptr);
    ASSERT_EQ(11u, recorder.lines.size());
    EXPECT_EQ(purple, recorder.lines[4].colour) << "a route not selected";
    EXPECT_EQ(point, recorder.lines[5].colour);
}

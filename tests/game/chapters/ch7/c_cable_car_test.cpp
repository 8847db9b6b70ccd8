/*
 * Checks a cable car's ride over sixteen track points: timing, tilt, what travels with the car,
 * and a track with a zero-length segment. A small level is put together from props, markers, nodes
 * and lights, init looks its parts up in that level, and each update is one tick that moves the
 * car only while its moving flag is set. The level must therefore be complete before init, and the
 * flag is set by the tests themselves. Results are read straight from the car's fields and from
 * the scene objects it moves.
 */
#include "game/chapters/ch7/c_cable_car.h"

#include "game/world/lights/c_scene_light_omni.h"
#include "tests/game/world/machinery/c_scene_machinery_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// A cable car of small cube props: body at (0, -2), grip at (0, 1) with its
// wheels at x -0.5 and 0.5, y 1.5 and 0.5, its nodes "cc01"/"cc02" beside
// the body, "cc_entrance" and "cc_exit", an omni light over the car and a
// far one, and the sixteen track points at point(i).
class c_cable_car_test : public c_scene_machinery_test {
protected:
    // Offsets from the grip's centre, in the order the wheels are placed and expected back. With
    // the grip at y 1 the first wheel stands at (-0.5, 1.5).
    static constexpr float WHEEL_OFFSETS[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};

    void SetUp() override
    {
        c_scene_machinery_test::SetUp();
        const auto bytes = mm_mesh_files::mmm_bytes(1, {{"", "", "", ""}}, {{0, 0, 0, {0, 0, 0}, {1, 1, 1}, {}, "p"}});
        // The files must exist before a test places a prop from them, so they are written here for
        // every test.
        for (const char* file : {c_cable_car::BODY_MESH, c_cable_car::GRIP_MESH, c_cable_car::WHEEL_MESH})
            mm_mesh_files::write_content(file, bytes);
    }

    void mesh(const char* file, float x, float y)
    {
        mm_transform at;
        at.position = {x, y, 0};
        scene.meshes.add_mesh(context(), file, at);
    }

    c_scene_path_node* node(const char* name, float x, float y)
    {
        c_scene_path_node* n = scene.paths.add_node(x, y, 0);
        n->name = name;
        return n;
    }

    // Fills the level first and calls init last, because init finds the meshes, markers, nodes and
    // light in the scene.
    void build(const std::function<mm_vec3(int)>& point, bool with_light = true)
    {
        mesh(c_cable_car::BODY_MESH, 0, -2);
        mesh(c_cable_car::GRIP_MESH, 0, 1);
        for (const auto& o : WHEEL_OFFSETS)
            mesh(c_cable_car::WHEEL_MESH, o[0], 1 + o[1]);
        for (int i = 0; i < c_cable_car::POINT_COUNT; ++i) {
            char name[16];
            // Zero-padded and counted from one: i = 0 gives "cc01" and i = 15 gives "cc16". The
            // path nodes "cc01" and "cc02" share two of these names but live in scene.paths, apart
            // from the markers.
            snprintf(name, sizeof name, "cc%02d", i + 1);
            const mm_vec3 p = point(i);
            scene.positions.add_marker(name, p.x, p.y, p.z);
        }
        c_scene_path::link_nodes(node("cc_entrance", -2, -2), node("cc01", -0.5f, -2));
        c_scene_path::link_nodes(scene.paths.find_node("cc01"), node("cc02", 0.5f, -2));
        // Left without links, so a link to it found later can only come from the car's arrival.
        node("cc_exit", 100, 0);
        if (with_light) {
            // The far light is added first, so a lookup that simply took the first light would
            // fail the check on car.light.
            c_scene_light_omni* far = scene.lights.add_omni(context());
            far->position = {50, 50, 0};
            near_light = scene.lights.add_omni(context());
            near_light->position = {0, 0, 0};
            near_light->bounds[0] = -4;
            near_light->bounds[1] = 4;
            near_light->bounds[2] = -3;
            near_light->bounds[3] = 3;
        }
        car.init(context(), &scene);
    }

    // Counts links from a to b in that direction only. A count, unlike a yes or no, shows a join
    // made twice as 2; a null node gives 0.
    static int links_between(const c_scene_path_node* a, const c_scene_path_node* b)
    {
        int n = 0;
        for (uint32_t i = 0; a && b && i < a->links.count(); ++i)
            n += a->links[i]->target == b ? 1 : 0;
        return n;
    }

    c_cable_car car;
    c_scene_light_omni* near_light = nullptr;
};

// Sixteen points one unit apart make fifteen segments of length 1, from x 0 to x 15.
mm_vec3 on_a_line(int i) { return {float(i), 0, 0}; }

TEST_F(c_cable_car_test, on_a_straight_track_the_car_takes_34_ticks_a_segment_and_joins_the_exit_once_at_the_end)
{
    build(on_a_line);
    for (int k = 0; k < c_cable_car::WHEEL_COUNT; ++k) {
        ASSERT_NE(nullptr, car.wheels[k]);
        EXPECT_FLOAT_EQ(WHEEL_OFFSETS[k][0], car.wheel_offsets[k].x) << "four different wheels in order";
        EXPECT_FLOAT_EQ(WHEEL_OFFSETS[k][1], car.wheel_offsets[k].y);
    }
    EXPECT_EQ(nullptr, scene.meshes.find_next(c_cable_car::WHEEL_MESH, nullptr)) << "the props left the level";
    EXPECT_EQ(near_light, car.light);

    car.update(context());
    EXPECT_EQ(0.0f, car.fraction) << "standing until moving is set";

    car.moving = true;
    int ticks = 0;
    int segment_changes = 0;
    int last_segment = 0;
    // The cap keeps a car that never stops from hanging the test; the ride needs 510 ticks.
    while (car.moving && ticks < 1000) {
        car.update(context());
        ++ticks;
        if (car.segment != last_segment) {
            // Each segment costs a full 34 ticks: segment 1 begins at tick 34, segment 2 at 68,
            // segment 14 at 476.
            EXPECT_EQ(34 * (last_segment + 1), ticks) << "segment " << last_segment;
            last_segment = car.segment;
            ++segment_changes;
        }
        // Checked on every tick, so the link must appear on the very tick that clears moving,
        // neither earlier nor later.
        EXPECT_EQ(car.moving ? 0 : 1, links_between(car.node_car_2, car.node_exit)) << "tick " << ticks;
    }
    EXPECT_EQ(15 * 34, ticks);
    // Fifteen segments give fourteen changes: the last one ends by stopping at fraction 1 with the
    // index still at 14.
    EXPECT_EQ(14, segment_changes);
    EXPECT_EQ(14, car.segment);
    EXPECT_EQ(1.0f, car.fraction);
    EXPECT_FLOAT_EQ(15.0f, car.car_position.x);
    EXPECT_EQ(1, links_between(car.node_exit, car.node_car_2)) << "both ways";

    // One more update after the stop; a second join would raise the count to 2.
    car.update(context());
    EXPECT_EQ(1, links_between(car.node_car_2, car.node_exit)) << "stopped for good";
}

TEST_F(c_cable_car_test, the_grip_and_wheels_tilt_with_the_slope_and_stay_level_on_a_level_track)
{
    const float quarter = float(M_PI) / 4.0f;
    const struct {
        const char* name;
        mm_vec3 (*point)(int);
        float inner_angle;
    } cases[] = {
        {"level", on_a_line, 0.0f},
        {"rising 45 degrees", [](int i) { return mm_vec3{float(i), float(i), 0}; }, quarter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second case needs an empty level, or names and props would be there twice, and a new
        // car, since the old one is already 17 ticks into its ride.
        scene.clear(context());
        car = c_cable_car();
        build(c.point);
        // Both end points are level even on the rising track, so the tilt grows from 0 over the
        // first segment.
        EXPECT_EQ(0.0f, car.angles[0]);
        EXPECT_EQ(0.0f, car.angles[15]);
        for (int i = 1; i < 15; ++i)
            EXPECT_NEAR(c.inner_angle, car.angles[i], 1e-6f) << "point " << i;

        // Halfway along the first segment the tilt is half the inner angle.
        car.moving = true;
        for (int t = 0; t < 17; ++t)
            car.update(context());
        // Taken from the fraction actually reached, so the expected angle holds whatever the
        // segment's length.
        const float a = c.inner_angle * car.fraction;
        const mm_mat3& r = car.grip->transform.rotation;
        EXPECT_NEAR(cosf(a), r.rows[0].x, 1e-5f);
        EXPECT_NEAR(sinf(a), r.rows[0].y, 1e-5f);
        EXPECT_NEAR(-sinf(a), r.rows[1].x, 1e-5f);
        EXPECT_NEAR(cosf(a), r.rows[1].y, 1e-5f);
        EXPECT_EQ(1.0f, r.rows[2].z);
        for (int k = 0; k < c_cable_car::WHEEL_COUNT; ++k) {
            const mm_vec3& o = car.wheel_offsets[k];
            // The rows are the turned x and y axes. At a full 45 degrees the offset (0.5, 0.5)
            // would become 0.5 * (0.707, 0.707) + 0.5 * (-0.707, 0.707) = (0, 0.707), straight
            // above the grip.
            const mm_vec3 expected = car.grip->transform.position + r.rows[0] * o.x + r.rows[1] * o.y;
            const mm_transform& w = car.wheels[k]->transform;
            EXPECT_NEAR(expected.x, w.position.x, 1e-5f) << "wheel " << k;
            EXPECT_NEAR(expected.y, w.position.y, 1e-5f) << "wheel " << k;
            EXPECT_EQ(r.rows[0].y, w.rotation.rows[0].y) << "wheel " << k << " takes the grip's turn";
        }
        if (c.inner_angle == 0.0f) {
            EXPECT_EQ(1.0f, r.rows[0].x) << "identity on a level track";
            EXPECT_EQ(0.0f, r.rows[0].y);
        }
    }
}

TEST_F(c_cable_car_test, each_step_carries_the_props_nodes_and_light_by_the_same_delta_and_queues_the_light_volume)
{
    // A slope of one half makes the x and y shares differ, so a value moved along the wrong axis
    // shows.
    build([](int i) { return mm_vec3{float(i), 0.5f * float(i), 0}; });
    const mm_vec3 car_at = car.car->transform.position;
    const mm_vec3 car_centre = car.car->centre;
    const mm_vec3 node_at = car.node_car_1->position;
    const mm_vec3 entrance_at = car.node_entrance->position;
    const mm_vec3 light_at = near_light->position;
    const float bounds[4] = {near_light->bounds[0], near_light->bounds[1], near_light->bounds[2], near_light->bounds[3]};
    // Drops what set-up queued, so that the count at the end covers the 50 steps alone.
    context()->resource_queue.pending_updates.remove_all();

    car.moving = true;
    for (int t = 0; t < 50; ++t)
        car.update(context());
    const mm_vec3 moved = car.car_position - car.points[0];
    // Beyond x 1 the car has passed its second point, so the equal deltas are proved across a
    // change of segment too.
    ASSERT_GT(moved.x, 1.0f);
    for (const auto& pair : {std::make_pair(car_at, car.car->transform.position),
                             std::make_pair(car_centre, car.car->centre),
                             std::make_pair(node_at, car.node_car_1->position),
                             std::make_pair(light_at, near_light->position)}) {
        EXPECT_NEAR(moved.x, pair.second.x - pair.first.x, 1e-4f);
        EXPECT_NEAR(moved.y, pair.second.y - pair.first.y, 1e-4f);
    }
    // The first two bounds are the x range and the last two the y range. A move of (1.2, 0.6)
    // would turn -4..4 into -2.8..5.2 and -3..3 into -2.4..3.6.
    EXPECT_NEAR(bounds[0] + moved.x, near_light->bounds[0], 1e-4f);
    EXPECT_NEAR(bounds[1] + moved.x, near_light->bounds[1], 1e-4f);
    EXPECT_NEAR(bounds[2] + moved.y, near_light->bounds[2], 1e-4f);
    EXPECT_NEAR(bounds[3] + moved.y, near_light->bounds[3], 1e-4f);
    EXPECT_EQ(entrance_at.x, car.node_entrance->position.x) << "the station stays";
    EXPECT_EQ(50u, context()->resource_queue.pending_updates.count()) << "one volume upload a step";
    context()->resource_queue.pending_updates.remove_all();
}

TEST_F(c_cable_car_test, a_zero_length_segment_passes_in_one_tick_without_nan_and_a_car_without_light_or_nodes_still_runs)
{
    // Points 3 and 4 coincide; the lookups of the light and nodes find none.
    scene.clear(context());
    mesh(c_cable_car::BODY_MESH, 0, -2);
    mesh(c_cable_car::GRIP_MESH, 0, 1);
    for (int i = 0; i < c_cable_car::POINT_COUNT; ++i) {
        char name[16];
        snprintf(name, sizeof name, "cc%02d", i + 1);
        // Gives x 0, 1, 2, 3, 3, 4 and so on up to 14, so segment 3 has length 0 and the track
        // ends at 14 instead of 15.
        scene.positions.add_marker(name, float(i < 4 ? i : i - 1), 0, 0);
    }
    car.init(context(), &scene);
    EXPECT_EQ(nullptr, car.light);
    EXPECT_EQ(nullptr, car.node_car_2);
    EXPECT_EQ(0.0f, car.lengths[3]);

    car.moving = true;
    int ticks_on_3 = 0;
    for (int t = 0; t < 2000 && car.moving; ++t) {
        car.update(context());
        // Read after the update: the tick that ends segment 2 counts once, and the next must
        // already have left segment 3.
        ticks_on_3 += car.segment == 3 ? 1 : 0;
        // Dividing by the zero length could yield NaN, which would then spread to every later
        // position, so each tick is checked and the first bad one is named.
        ASSERT_FALSE(std::isnan(car.car_position.x) || std::isnan(car.car_position.y)) << "tick " << t;
        ASSERT_FALSE(std::isnan(car.grip->transform.rotation.rows[0].x)) << "tick " << t;
        ASSERT_FALSE(std::isnan(car.car->transform.position.x)) << "tick " << t;
    }
    EXPECT_EQ(1, ticks_on_3);
    EXPECT_FALSE(car.moving);
    EXPECT_FLOAT_EQ(14.0f, car.car_position.x);
}

} // namespace

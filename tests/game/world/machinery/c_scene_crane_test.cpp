/*
 * Drives a crane built by the shared fixture and checks what its update does to the rope, the
 * carriage, the winch loop and the noises. Some tests call update directly with controls or hinge
 * force set by hand, so that one update can be checked exactly. Others go through step(), where
 * Bullet moves the bodies first and the machinery then reads them and the joint feedback. The
 * rope's length lives in several places at once (the crane's field, both hinge pivots, the
 * collision shape and the drawn quad), and the tests hold these against each other after a change.
 * The last test covers teardown while the physics world lives on.
 */
#include "tests/game/world/machinery/c_scene_machinery_fixture.h"
#include "engine/math/mm_geometry_local.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using c_scene_crane_test = c_scene_machinery_test;

// Bullet keeps a box's half extents with the collision margin already taken off, so the margin is
// added back to get the real half height.
float rope_shape_half_y(const c_scene_crane* crane)
{
    return crane->rope_body->shape->getHalfExtentsWithoutMargin().y() + crane->rope_body->shape->getMargin();
}

} // namespace

TEST_F(c_scene_crane_test, the_rope_winds_and_pays_out_by_control_and_by_the_hook_s_pull_within_its_limits)
{
    // Each case: one update with the force the upper hinge last put on the
    // carriage set by hand.
    const struct {
        const char* name;
        float length;
        bool raise, lower;
        // Beyond 400 either way the pull picks the direction, whatever the controls say: -401
        // takes 1.0 to 1.005 although raise is held. Exactly 400 is still too little.
        float force_y;
        // One update changes the length by 0.005, so raising from 1.0 gives 0.995. The limits are
        // 0.25 and 7.0.
        float expected;
        // Counts held controls, not movement: raising at the shortest length still makes a noise,
        // while a rope moved by the pull alone makes none.
        int noises;
    } cases[] = {
        {"raise", 1.0f, true, false, 0.0f, 0.995f, 1},
        {"raise at the shortest keeps the length", 0.25f, true, false, 0.0f, 0.25f, 1},
        {"lower", 1.0f, false, true, 0.0f, 1.005f, 1},
        {"lower at the longest keeps the length", 7.0f, false, true, 0.0f, 7.0f, 1},
        {"raise and lower together wind in", 1.0f, true, true, 0.0f, 0.995f, 1},
        {"pulled down pays out even while raising", 1.0f, true, false, -401.0f, 1.005f, 1},
        {"pulled down pays out by itself", 1.0f, false, false, -401.0f, 1.005f, 0},
        {"pulled up winds in by itself", 1.0f, false, false, 401.0f, 0.995f, 0},
        {"a pull of 400 does nothing", 1.0f, false, false, -400.0f, 1.0f, 0},
        {"no control, no pull", 1.0f, false, false, 0.0f, 1.0f, 0},
    };
    c_scene_crane* crane = build_crane();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        crane->rope_length = c.length;
        crane->raise = c.raise;
        crane->lower = c.lower;
        // Muted again for each case, since a loop left playing by the case before would hide a
        // missing unmute.
        crane->ambient->muted = true;
        // The length is overwritten by hand without moving the hinges, so the pivots still carry
        // the earlier cases' changes. Only their difference across this update can be checked.
        const float upper_pivot = crane->upper_hinge->getBFrame().getOrigin().y();
        const float lower_pivot = crane->lower_hinge->getAFrame().getOrigin().y();
        // No physics step runs in this test, so Bullet does not overwrite this force before update
        // reads it. Body A is the carriage, and a negative y is a pull down on it.
        crane->feedback->m_appliedForceBodyA.setValue(0.0f, c.force_y, 0.0f);
        scene.noise.clear();

        crane->update(context(), &scene.noise);

        EXPECT_FLOAT_EQ(c.expected, crane->rope_length);
        const float change = crane->rope_length - c.length;
        EXPECT_NEAR(upper_pivot + change, crane->upper_hinge->getBFrame().getOrigin().y(), 1e-6f);
        EXPECT_NEAR(lower_pivot - change, crane->lower_hinge->getAFrame().getOrigin().y(), 1e-6f);
        // Without a change the shape still has the size of an earlier case. In the second case the
        // length is set to 0.25 while the shape stays at 0.995, so comparing them would fail.
        if (change != 0.0f) {
            EXPECT_NEAR(crane->rope_length, rope_shape_half_y(crane), 1e-5f);
            // The rope's record and the Bullet body each hold a shape pointer, and both must name
            // the same one after a resize, or collisions would use another size than the crane
            // does.
            EXPECT_EQ(crane->rope_body->shape, crane->rope_body->body->getCollisionShape());
        }
        EXPECT_EQ(c.raise || c.lower, !crane->ambient->muted) << "the winch loop plays while a rope control is held";
        ASSERT_EQ(uint32_t(c.noises), scene.noise.events.count());
        if (c.noises) {
            const c_scene_noise_event& noise = scene.noise.events[0];
            // The radius is stored squared, so 64 means a reach of 8 units.
            EXPECT_FLOAT_EQ(64.0f, noise.radius_sq);
            EXPECT_FLOAT_EQ(0.1f, noise.strength);
            EXPECT_EQ(c_scene_faction::party, noise.faction);
            EXPECT_NEAR(crane->crane_model->transform.position.y - 2.0f, noise.position.y, 0.05f);
        }
    }
}

// The table calls update without stepping the world, which shows the velocity it sets before any
// constraint can alter it. The second half lets the physics act on that velocity.
TEST_F(c_scene_crane_test, travel_and_the_winch_each_push_a_noise_and_the_loop_follows_the_travel)
{
    const struct {
        bool left, right, raise;
        float velocity_x;
        // Travel and winch count separately: left with raise gives 2, while left with right is
        // still one travel and gives 1.
        int noises;
        bool muted;
    } cases[] = {
        {true, false, false, -1.0f, 1, false},
        {false, true, false, 1.0f, 1, false},
        {true, true, false, -1.0f, 1, false}, // left wins
        {true, false, true, -1.0f, 2, false},
        {false, false, false, 0.0f, 0, true},
    };
    // Built with a light, because the end of the test checks that it travels with the carriage.
    c_scene_crane* crane = build_crane(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "left " << c.left << " right " << c.right << " raise " << c.raise);
        crane->move_left = c.left;
        crane->move_right = c.right;
        crane->raise = c.raise;
        scene.noise.clear();
        crane->update(context(), &scene.noise);
        EXPECT_FLOAT_EQ(c.velocity_x, crane->crane_body->body->getLinearVelocity().x());
        EXPECT_EQ(uint32_t(c.noises), scene.noise.events.count());
        EXPECT_EQ(c.muted, crane->ambient->muted);
        // Bullet skips bodies it has put to sleep, so a velocity set on a sleeping carriage would
        // not move it.
        EXPECT_TRUE(crane->crane_body->body->isActive());
    }

    // Through the physics: the carriage slides along x and the model, hook,
    // rope and light follow their bodies.
    crane->move_left = crane->move_right = crane->raise = false;
    crane->move_right = true;
    // Sixty steps of 1/60 make one second. The physics runs before the machinery in each step and
    // the table's last case left the velocity at 0, so the first step hardly moves the carriage
    // and about 59/60 of a unit is left to travel.
    for (int s = 0; s < 60; ++s)
        step();
    const btTransform& carriage = crane->crane_body->body->getWorldTransform();
    // Set to one unit a second each step; the swinging hook holds it back a little.
    EXPECT_GT(carriage.getOrigin().x(), 0.7f);
    EXPECT_LT(carriage.getOrigin().x(), 1.05f);
    EXPECT_NEAR(10.0f, carriage.getOrigin().y(), 0.05f) << "the slider holds it up";
    EXPECT_FLOAT_EQ(carriage.getOrigin().x(), crane->crane_model->transform.position.x);
    EXPECT_FLOAT_EQ(carriage.getOrigin().x(), crane->crane_model->centre.x);
    EXPECT_FLOAT_EQ(crane->hook_body->body->getWorldTransform().getOrigin().y(),
                    crane->hook_model->transform.position.y);
    EXPECT_FLOAT_EQ(crane->rope_body->body->getWorldTransform().getOrigin().x(),
                    crane->rope_body->transform.position.x);
    // The fixture puts the light one unit above the carriage, and that offset has to survive the
    // travel.
    EXPECT_FLOAT_EQ(crane->crane_model->transform.position.y + 1.0f, crane->light->camera.position.y);
}

TEST_F(c_scene_crane_test, controls_set_and_clear_with_their_sounds)
{
    const bool T = true, F = false;
    const struct {
        // Codes 1 to 4 switch on left, right, raise and lower, and 5 to 8 switch them off in the
        // same order. Other codes, negative ones included, change nothing.
        int code;
        bool before; // every control, before the call
        bool left, right, raise, lower;
        // Switching on starts the winch sound for all four controls, but the end sound belongs to
        // stopping travel only: codes 5 and 6 play it, 7 and 8 do not.
        int winch_starts, ends;
    } cases[] = {
        {1, F, T, F, F, F, 1, 0}, {2, F, F, T, F, F, 1, 0}, {3, F, F, F, T, F, 1, 0}, {4, F, F, F, F, T, 1, 0},
        {5, T, F, T, T, T, 0, 1}, {6, T, T, F, T, T, 0, 1}, {7, T, T, T, F, T, 0, 0}, {8, T, T, T, T, F, 0, 0},
        {0, T, T, T, T, T, 0, 0}, {9, F, F, F, F, F, 0, 0}, {-3, T, T, T, T, T, 0, 0},
    };
    c_scene_crane* crane = build_crane();
    // The listener is put where the crane was built, so distance cannot be why a sound is missing
    // from the log.
    scene.audio.listener_position = {0, 10, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        crane->move_left = crane->move_right = crane->raise = crane->lower = c.before;
        sound_log.take();
        crane->set_control(context(), c.code, &scene.audio);
        EXPECT_EQ(c.left, crane->move_left);
        EXPECT_EQ(c.right, crane->move_right);
        EXPECT_EQ(c.raise, crane->raise);
        EXPECT_EQ(c.lower, crane->lower);
        const std::vector<std::string> calls = sound_log.take();
        EXPECT_EQ(c.winch_starts, plays_of(calls, "audio/misc/jh_02_winch_start.wav"));
        EXPECT_EQ(c.ends, plays_of(calls, "audio/elevator/jh_elevator_end.wav"));
    }
}

TEST_F(c_scene_crane_test, a_hanging_hook_pulls_the_carriage_down_by_the_weight_below_it)
{
    c_scene_crane* crane = build_crane();
    for (int s = 0; s < 120; ++s)
        step();
    // Rope (mass 1) and hook (mass 4) hang from the upper hinge under gravity 10.
    const float f = crane->feedback->m_appliedForceBodyA.y();
    // Five units of mass under gravity 10 weigh 50, negative because they pull the carriage down.
    // The wide tolerance leaves room for what swing remains after two seconds.
    EXPECT_NEAR(-50.0f, f, 10.0f);
    EXPECT_FLOAT_EQ(0.25f, crane->rope_length) << "a pull of 50 neither winds nor pays out";

    // Paying out a long way, then winding in: the shape follows every change.
    crane->lower = true;
    // 200 updates of 0.005 add 1.0 to the shortest length of 0.25, giving 1.25. Summing that many
    // small floats is why the tolerance is 1e-3.
    for (int s = 0; s < 200; ++s)
        step();
    EXPECT_NEAR(1.25f, crane->rope_length, 1e-3f);
    EXPECT_NEAR(crane->rope_length, rope_shape_half_y(crane), 1e-5f);
    // The pivots sit at plus and minus the rope length, so that value is half of what hangs: 1.25
    // means 2.5 units of rope.
    EXPECT_NEAR(-1.25f, crane->lower_hinge->getAFrame().getOrigin().y(), 1e-3f);
    EXPECT_NEAR(1.25f, crane->upper_hinge->getBFrame().getOrigin().y(), 1e-3f);
    // The upper hinge is at 10 - 0.25 = 9.75. With 2.5 units of rope and 0.1 to the hook's centre,
    // the hook should hang near 7.15.
    EXPECT_LT(crane->hook_body->body->getWorldTransform().getOrigin().y(), 8.0f) << "the hook went down";

    // The draw items: the rope's quad at its body, its texture running
    // ten times a unit down the rope.
    mm_array<c_scene_draw_item> items;
    scene.machinery.collect_draw_items(items);
    ASSERT_EQ(1u, items.count());
    EXPECT_EQ(crane->rope.buffer, items[0].buffer);
    EXPECT_EQ(metal_colour(), items[0].color);
    EXPECT_EQ(metal_normal(), items[0].normal);
    EXPECT_EQ(nullptr, items[0].alpha);
    EXPECT_FLOAT_EQ(crane->rope_body->transform.position.y, items[0].transform.position.y);
    mm_vertex_array& rope = crane->rope.buffer->vertices;
    EXPECT_FLOAT_EQ(crane->rope_length, mm_vertex_get_vec3(rope, 0, MM_ATTRIBUTE_POSITION).y);
    EXPECT_FLOAT_EQ(-0.025f, mm_vertex_get_vec3(rope, 3, MM_ATTRIBUTE_POSITION).x);
    float uv[2];
    memcpy(uv, mm_vertex_attribute(rope, 2, MM_ATTRIBUTE_COORD0), sizeof uv);
    EXPECT_FLOAT_EQ(1.0f, uv[0]);
    // At a length of 1.25 the coordinate is 12.5.
    EXPECT_FLOAT_EQ(crane->rope_length / 0.1f, uv[1]);
}

// A lift is added beside the crane to show that it brings no constraints of its own: the three
// counted are the crane's slider and two hinges.
TEST_F(c_scene_crane_test, deleting_the_machinery_takes_the_constraints_out_of_the_living_world)
{
    build_crane();
    c_scene_lift* lift = build_lift({0, 5});
    lift->set_floor(context(), &scene.paths, 0);
    for (int s = 0; s < 3; ++s)
        step();
    EXPECT_EQ(3, scene.physics.world->getNumConstraints());
    mm_array<c_scene_draw_item> items;
    scene.machinery.collect_draw_items(items);
    ASSERT_EQ(2u, items.count());
    EXPECT_EQ(lift->cables.buffer, items[0].buffer) << "lifts first";
    // The cables' item carries no rotation and no height, since their vertices already hold world
    // positions.
    EXPECT_FLOAT_EQ(1.0f, items[0].transform.rotation.rows[0].x);
    EXPECT_FLOAT_EQ(0.0f, items[0].transform.position.y);

    scene.machinery.clear();
    EXPECT_EQ(0, scene.physics.world->getNumConstraints());
    // The bodies stay with the physics and keep stepping alone.
    step();

    // A crane left in a scene goes before the scene's world (ASan sees the order).
    {
        // This scene ends with the block, its crane still inside, so its destructor has to take
        // the constraints out while the world exists.
        c_scene other;
        c_scene_crane* left = build_crane_in(other, false);
        other.physics.world->stepSimulation(1.0f / 60.0f, 10, 1.0f / 180.0f);
        left->update(context(), &other.noise);
        // The fixture's teardown clears only its own scene, so the audio of this one is destroyed
        // by hand before the block ends.
        other.audio.destroy(context());
    }
}

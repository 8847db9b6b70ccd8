/*
 * Runs whole scenes through initialising, loading, stepping, clearing and destroying, and checks
 * what is left at each stage. Clearing is judged by comparison: the text c_scene_contents gives
 * for a used scene must equal the text for a scene that was never played. The other tests step a
 * scene with update and read its physics, flipbooks, characters or noise directly. The last
 * argument of update switches the guards' behaviour on or off, and the tests pass both values.
 */
#include "game/app/c_app_data.h"
#include "game/world/c_scene.h"
#include "tests/game/world/c_scene_contents_fixture.h"
#include "tests/game/world/c_scene_fixture_level_fixture.h"
#include "tests/game/world/c_scene_level_fixture.h"
#include "tests/game/world/c_world_fixture.h"

#include <btBulletDynamicsCommon.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class c_scene_test : public c_world_test {
protected:
    std::string empty_scene_contents()
    {
        // This baseline scene is neither initialised nor loaded, so it shows the state that clear
        // has to restore.
        c_scene fresh;
        return c_scene_contents(context(), &fresh, "fresh_out/scene.xml");
    }

    // The contents of a fresh scene that loads the level at path.
    std::string fresh_contents_of_file(const char* path)
    {
        // The baseline skips init while the scenes compared with it may have run it, so equality
        // also requires that init leaves no trace in the contents.
        c_scene fresh;
        fresh.load(context(), path);
        return c_scene_contents(context(), &fresh, "fresh_out/scene.xml");
    }

    // GoogleTest builds a new fixture object for each test, so changes that update makes here do
    // not carry over to the next test.
    c_app_data app_data;
};

// What a chapter adds after the level start.
void set_up_as_a_chapter_would(mm_context* context, c_scene* scene, c_scene_machinery_builder* builder)
{
    // Puts something into several separate containers of the scene, so that a clear which forgets
    // one of them can show up as a difference in the contents.
    builder->add_lift(context, scene, 24.0f, {0.0f, 4.0f});
    builder->add_crane(context, scene, {6.0f, 8.0f, 0.0f}, true);
    scene->machinery.add_attached_body();
    mm_transform at;
    scene->positions.add_flipbook(1.0f, 1.0f, context, nullptr, at);
    scene->positions.add_trigger("spawn", 2.0f);
    scene->entities.add_entity("lever", 3.0f, 0.0f, 0.0f);
    scene->coins.add()->transform.position = {12.0f, 1.0f, 0.0f};
    c_scene_sprite sprite;
    sprite.transform.position = {4.0f, 5.0f, 6.0f};
    scene->sprites.add(sprite);
}

} // namespace

TEST_F(c_scene_test, init_sets_the_shadow_view_and_fills_the_sound_bank_through_the_device)
{
    // Must come before init, which starts the mood loops on whichever engine the context holds at
    // that moment.
    use_fake_sound_engine();
    c_scene scene;
    scene.init(context());

    const c_scene_light_directional& sun = scene.lights.directional;
    EXPECT_EQ(-15.0f, sun.left);
    EXPECT_EQ(15.0f, sun.right);
    EXPECT_EQ(-15.0f, sun.bottom);
    EXPECT_EQ(15.0f, sun.top);
    // 45 degrees about x, then 15 degrees about y, from the identity.
    const float expected[3][3] = {{0.96593f, 0.0f, -0.25882f}, {0.18301f, 0.70711f, 0.68301f},
                                  {0.18301f, -0.70711f, 0.68301f}};
    // The sine and cosine of 15 degrees are 0.25882 and 0.96593. The lower two rows scale them by
    // 0.70711, the sine and cosine of 45 degrees, which gives 0.18301 and 0.68301.
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_NEAR(expected[r][0], sun.rotation.rows[r].x, 1e-4f);
        EXPECT_NEAR(expected[r][1], sun.rotation.rows[r].y, 1e-4f);
        EXPECT_NEAR(expected[r][2], sun.rotation.rows[r].z, 1e-4f);
    }
    // The bank's files are named to the device and its mood loops started
    // on the engine the context holds.
    EXPECT_EQ(165u, sound_device()->sound_names.count());
    EXPECT_NE(std::string::npos, testing::PrintToString(sound_log.take()).find("mood_low.wav looped=1"));
    scene.clear(context());
}

TEST_F(c_scene_test, a_scene_never_loaded_clears_and_destroys_as_an_empty_one)
{
    const std::string empty = empty_scene_contents();
    {
        // Constructed and destroyed at once; with no check on it, this part can fail only by
        // crashing.
        c_scene never_used;
    }
    c_scene cleared;
    cleared.clear(context());
    EXPECT_EQ(empty, c_scene_contents(context(), &cleared, "cleared/scene.xml"));
}

TEST_F(c_scene_test, a_level_played_then_cleared_and_loaded_again_equals_a_fresh_load)
{
    use_fake_sound_engine();
    // The level has to be on disk first, because the baseline and the played scene both load it by
    // path.
    c_scene_save_fixture_level(context());
    const std::string fresh = fresh_contents_of_file(c_scene_fixture_level_path);

    // Declared outside the scene's block, so both outlive the scene and are still there while its
    // destructor runs.
    c_scene_fixture_start views;
    c_scene_machinery_builder builder;
    {
        c_scene scene;
        scene.init(context());
        scene.load(context(), c_scene_fixture_level_path);
        EXPECT_EQ(fresh, c_scene_contents(context(), &scene, "loaded/scene.xml"));
        // The second round plays a scene that has already been cleared and reloaded, so leftovers
        // that build up show in the counts or the contents.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            views.start(context(), &scene);
            set_up_as_a_chapter_would(context(), &scene, &builder);
            EXPECT_EQ(3u, scene.characters.objects.count());
            EXPECT_EQ(1u, scene.positions.splash_emitters.count());
            // Looked up again in each round, because the clear at the end of a round empties the
            // scene the pointer came from.
            c_scene_character_object* guard = scene.characters.find("guard", false);
            ASSERT_NE(nullptr, guard);
            float least_x = guard->position.x;
            for (int step = 0; step < 300; ++step) {
                scene.update(context(), &app_data, true);
                c_scene_pose_characters(context(), &scene);
                // Keeps the smallest x of the whole walk, since the guard has turned back by the
                // last step. With a least x of 14.0, the final x must be above 15.0.
                least_x = std::min(least_x, guard->position.x);
            }
            // The patrol reaches its first point, waits and heads back.
            EXPECT_LT(least_x, 14.1f);
            EXPECT_GT(guard->position.x, least_x + 1.0f);
            // Play has to change the contents, or the equality after clear and load would prove
            // nothing.
            EXPECT_NE(fresh, c_scene_contents(context(), &scene, "played/scene.xml"));

            scene.clear(context());
            scene.load(context(), c_scene_fixture_level_path);
            EXPECT_EQ(fresh, c_scene_contents(context(), &scene, "again/scene.xml"));
        }
    }
}

TEST_F(c_scene_test, clear_after_a_broken_level_leaves_a_scene_equal_to_a_fresh_one)
{
    const std::string empty = empty_scene_contents();
    for (const auto& c : c_scene_corrupt_levels()) {
        SCOPED_TRACE(c.first);
        c_scene scene;
        // Holds back what loading and clearing print. GoogleTest allows one stdout capture at a
        // time, so it must be ended before the next level starts another.
        testing::internal::CaptureStdout();
        c_scene_load_text(context(), &scene, "bad/scene.xml", c.second);
        scene.clear(context());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(empty, c_scene_contents(context(), &scene, "bad_out/scene.xml"));
    }
}

TEST_F(c_scene_test, each_update_steps_the_physics_by_a_sixtieth_of_a_second_in_three_substeps)
{
    c_scene scene;
    mm_transform at;
    at.position = {0.0f, 50.0f, 0.0f};
    c_scene_physics_box* box = scene.physics.add_box(1.0f, {0.5f, 0.5f, 0.5f}, at);
    // Gravity is 10: a sixtieth of a second of free fall.
    scene.update(context(), &app_data, true);
    EXPECT_NEAR(-10.0f / 60.0f, box->body->getLinearVelocity().y(), 1e-4f);
    // Starts at 1 because the update above was the first. Six updates make a tenth of a second, so
    // the speed is 10 * 0.1 = 1.
    for (int step = 1; step < 6; ++step)
        scene.update(context(), &app_data, false);
    EXPECT_NEAR(-1.0f, box->body->getLinearVelocity().y(), 1e-4f);
    // Three fixed substeps of the falling body (semi-implicit Euler): the drop
    // after 18 of them.
    float drop = 0.0f;
    float speed = 0.0f;
    for (int substep = 0; substep < 18; ++substep) {
        speed += 10.0f / 180.0f;
        drop += speed / 180.0f;
    }
    // The drop is 10 / 180² * (18 * 19 / 2), about 0.0528. Two substeps per update would give
    // about 0.0542 and one about 0.0583, both outside the tolerance, so this check pins the
    // substep count.
    EXPECT_NEAR(50.0f - drop, box->body->getWorldTransform().getOrigin().y(), 1e-3f);
}

TEST_F(c_scene_test, update_steps_the_flipbooks_once_a_step)
{
    c_scene scene;
    mm_transform at;
    c_scene_position_flipbook* book = scene.positions.add_flipbook(1.0f, 1.0f, context(), nullptr, at);
    for (int step = 0; step < 7; ++step)
        scene.update(context(), &app_data, true);
    // Frame 2 arrives with exactly the eighth step. Stepping the book twice per update would reach
    // that step in the fourth update.
    EXPECT_EQ(1u, book->frame);
    scene.update(context(), &app_data, true);
    EXPECT_EQ(2u, book->frame);
}

TEST_F(c_scene_test, with_guard_behaviour_off_characters_move_and_shoot_but_no_guard_perceives)
{
    use_fake_sound_engine();
    c_scene_save_fixture_level(context());
    c_scene_fixture_start views;
    c_scene scene;
    scene.init(context());
    scene.load(context(), c_scene_fixture_level_path);
    views.start(context(), &scene);
    c_scene_character_object* lirenne = scene.characters.find("lirenne", true);
    c_scene_character_object* guard = scene.characters.find("guard", true);
    ASSERT_TRUE(lirenne && guard);
    scene.doors.doors[0]->set_open(context(), &scene.audio, true, false);

    // Lirenne runs up to the patrolling guard, who never notices her.
    lirenne->run_to({12.0f, 0.0f, 0.0f});
    int32_t highest_threat = 0;
    for (int step = 0; step < 400; ++step) {
        scene.update(context(), &app_data, false);
        c_scene_pose_characters(context(), &scene);
        // The maximum starts at 0, so the later check against 1 requires that the level reached 1
        // and never passed it, even for a single step.
        highest_threat = std::max(highest_threat, scene.characters.threat_level);
        // Checked after every step, because a noise is dropped in the following step and a check
        // after the loop would miss it.
        ASSERT_EQ(0u, scene.noise.events.count()) << step;
        ASSERT_EQ(0u, scene.noise.torch_spots.count()) << step;
    }
    EXPECT_GT(lirenne->position.x, 11.0f);
    EXPECT_EQ(200, lirenne->crouch_timer);
    EXPECT_EQ(1, highest_threat);
    EXPECT_EQ(0, guard->alert_level);

    // The order the game gives for a shot: the guard falls.
    lirenne->action = C_SCENE_CHARACTER_ACTION_SHOOT;
    // The aim point is worked out once, 1.5 above where the guard is now, and does not follow him
    // afterwards.
    lirenne->action_target = guard->position + mm_vec3{0.0f, 1.5f, 0.0f};
    lirenne->motion = C_SCENE_CHARACTER_MOTION_STANDING;
    lirenne->moving = false;
    lirenne->think_delay = 10;
    // Stops at the guard's death or after 300 steps; the check after the loop tells the two apart.
    for (int step = 0; step < 300 && !guard->dead; ++step) {
        scene.update(context(), &app_data, false);
        c_scene_pose_characters(context(), &scene);
        highest_threat = std::max(highest_threat, scene.characters.threat_level);
    }
    EXPECT_TRUE(guard->dead);
    // The maximum carries on from the run, so this covers both the approach and the shot.
    EXPECT_EQ(1, highest_threat);
    EXPECT_EQ(0u, scene.noise.events.count());
    scene.clear(context());
}

TEST_F(c_scene_test, a_crane_noise_of_one_step_is_heard_in_the_next_and_then_dropped)
{
    use_fake_sound_engine();
    c_scene_machinery_builder builder;
    c_scene scene;
    scene.init(context());
    c_scene_crane* crane = builder.add_crane(context(), &scene, {0.0f, 10.0f, 0.0f}, false);
    // A step with the winch idle shows that the crane makes no noise by merely being there.
    scene.update(context(), &app_data, true);
    EXPECT_EQ(0u, scene.noise.events.count());

    // Step k: the winch runs and makes its noise after the characters' step,
    // so it outlasts the step.
    crane->set_control(context(), 3, &scene.audio);
    scene.update(context(), &app_data, true);
    ASSERT_EQ(1u, scene.noise.events.count());
    EXPECT_FLOAT_EQ(0.0f, scene.noise.events[0].position.x);
    // Step k + 1: the guards' step hears it, then the characters' update
    // drops it; the stopped winch makes no other.
    crane->set_control(context(), 7, &scene.audio);
    // Calls the characters' update alone, to show that the noise is dropped there and not
    // elsewhere in the scene's step.
    scene.characters.update(context(), &app_data, &scene.positions, &scene, &scene.audio, &scene.noise,
                            &scene.muzzle_flashes, true);
    EXPECT_EQ(0u, scene.noise.events.count());
    // The same with the whole step: a winch still running leaves exactly
    // this step's noise.
    crane->set_control(context(), 3, &scene.audio);
    scene.update(context(), &app_data, true);
    // The second step drops the first step's noise and adds its own. If the old one stayed, the
    // count would be 2.
    scene.update(context(), &app_data, true);
    EXPECT_EQ(1u, scene.noise.events.count());
    scene.clear(context());
}

TEST_F(c_scene_test, a_scene_destroyed_with_its_machinery_takes_the_constraints_out_of_a_living_world)
{
    c_scene_machinery_builder builder;
    {
        c_scene scene;
        builder.add_crane(context(), &scene, {0.0f, 10.0f, 0.0f}, true);
        builder.add_lift(context(), &scene, 5.0f, {0.0f, 4.0f});
        // One crane and one lift together put four constraints into the world; without them the
        // destruction below would test nothing.
        ASSERT_EQ(4, scene.physics.world->getNumConstraints());
        for (int step = 0; step < 10; ++step)
            scene.update(context(), &app_data, true);
    }
    c_scene cleared;
    builder.add_crane(context(), &cleared, {0.0f, 10.0f, 0.0f}, true);
    cleared.clear(context());
    // The world outlives clear, so its own count shows whether the crane's constraints were really
    // taken out.
    EXPECT_EQ(0, cleared.physics.world->getNumConstraints());
    EXPECT_EQ(0u, cleared.machinery.cranes.count());
}

#include "c_app_data.h"
#include "c_scene.h"
#include "c_scene_contents_fixture.h"
#include "c_scene_level_fixture.h"
#include "c_world_fixture.h"

#include <btBulletDynamicsCommon.h>

#include <gtest/gtest.h>

#include <string>

namespace {

class c_scene_test : public c_world_test {
protected:
    // The contents of a fresh scene that loads text (empty text: loads nothing).
    std::string fresh_contents(const std::string& text)
    {
        c_scene fresh;
        if (!text.empty())
            c_scene_load_text(context(), &fresh, "fresh/scene.xml", text);
        return c_scene_contents(context(), &fresh, "fresh_out/scene.xml");
    }

    c_app_data app_data;
};

// Run-time things a game state and its chapter add after loading.
void set_up_as_a_game_would(mm_context* context, c_scene* scene)
{
    scene->positions.add_horizontal_area("splash_roof", 3.0f, 4.0f, 0.0f);
    scene->positions.collect_effect_areas();
    mm_transform at;
    scene->positions.add_flipbook(1.0f, 1.0f, context, nullptr, at);
    scene->positions.add_trigger("spawn", 2.0f);
    scene->coins.add()->position = {1.0f, 2.0f, 3.0f};
    scene->sprites.add()->position = {4.0f, 5.0f, 6.0f};
    scene->characters.threat_level = 2;
    scene->characters.threat_hold = 30;
}

} // namespace

TEST_F(c_scene_test, init_sets_the_shadow_view_and_fills_the_sound_bank_through_the_device)
{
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
    const std::string empty = fresh_contents("");
    {
        c_scene never_used;
    }
    c_scene cleared;
    cleared.clear(context());
    EXPECT_EQ(empty, c_scene_contents(context(), &cleared, "cleared/scene.xml"));
}

TEST_F(c_scene_test, clear_then_load_gives_the_scene_a_fresh_one_loading_the_file_has)
{
    use_fake_sound_engine();
    const std::string fresh = fresh_contents(c_scene_full_level);

    c_scene scene;
    scene.init(context());
    c_scene_load_text(context(), &scene, "tnh/scene.xml", c_scene_full_level);
    set_up_as_a_game_would(context(), &scene);
    for (int step = 0; step < 30; ++step)
        scene.update(context(), &app_data, true);
    const std::string played = c_scene_contents(context(), &scene, "played/scene.xml");
    EXPECT_NE(fresh, played);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        scene.clear(context());
        scene.load(context(), "tnh/scene.xml");
        EXPECT_EQ(fresh, c_scene_contents(context(), &scene, "again/scene.xml"));
        set_up_as_a_game_would(context(), &scene);
        // Splash emitters do not pile up over reloads.
        EXPECT_EQ(1u, scene.positions.splash_emitters.count());
    }
    scene.clear(context());
}

TEST_F(c_scene_test, clear_after_a_broken_level_leaves_a_scene_equal_to_a_fresh_one)
{
    const std::string empty = fresh_contents("");
    for (const auto& c : c_scene_corrupt_levels()) {
        SCOPED_TRACE(c.first);
        c_scene scene;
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
    EXPECT_NEAR(50.0f - drop, box->body->getWorldTransform().getOrigin().y(), 1e-3f);
}

TEST_F(c_scene_test, update_steps_the_flipbooks_once_a_step)
{
    c_scene scene;
    mm_transform at;
    c_scene_position_flipbook* book = scene.positions.add_flipbook(1.0f, 1.0f, context(), nullptr, at);
    for (int step = 0; step < 7; ++step)
        scene.update(context(), &app_data, true);
    EXPECT_EQ(1u, book->frame);
    scene.update(context(), &app_data, true);
    EXPECT_EQ(2u, book->frame);
}

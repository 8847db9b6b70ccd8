// The update step and the input slots on the entered test level, in a real
// window: coins collected across a restart, and a click sent in window
// pixels once the title card lets input through.
#include "tests/game/states/game/c_application_state_game_fixture.h"

#include "game/states/game/c_application_state_game_tex.h"
#include "game/world/characters/c_scene_character_object.h"
#include "tests/engine/audio/fake_sound_engine_fixture.h"
#include "engine/audio/mm_sound_device.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drives a whole game state object through the fixture's enter(), step() and leave(), so that
// loading, updating and saving run together. The save record in app_data outlives each state,
// which lets one run's coins shape the next. Coins are collected by queueing the order directly,
// whereas the click goes in through on_mouse_button and has to pass the title card and the picking
// first. Without a window the tests are skipped.
class c_application_state_game_update_gl_test : public c_application_state_game_fixture {
protected:
    void SetUp() override
    {
        c_application_state_game_fixture::SetUp();
        // A fatal failure in the base set-up returns only from that function, so it is checked
        // here and stays a failure instead of turning into a skip.
        if (!HasFatalFailure() && !window)
            GTEST_SKIP() << "no GL context";
    }

    // Collects the coin as its button would, where Brask stands.
    void collect(c_scene_coin* coin)
    {
        c_scene_ui_action* action = new c_scene_ui_action;
        action->type = c_scene_ui_action::COLLECT_COIN;
        action->coin = coin;
        // An order at the character's own position needs no walk, so the single step() below both
        // takes it and carries it out.
        action->position = state->current_character->position;
        state->scene_ui.actions.add(action);
        step();
    }

    fake_sound_log log; // outlives the context, which owns the fake engine once installed
};

} // namespace

TEST_F(c_application_state_game_update_gl_test, a_collected_coin_is_saved_and_not_made_again_after_a_restart)
{
    app_data.save_data.current_level = 2;
    const int32_t unspent = app_data.save_data.coins_unspent;
    enter(new c_application_state_game_tex);
    ASSERT_EQ(3u, state->scene.coins.count());
    ASSERT_NE(nullptr, state->current_character);
    c_scene_coin* second = &state->scene.coins[1];
    collect(second);
    // The second order for the same coin must add nothing: the count below rises by 1, not 2.
    collect(second);
    EXPECT_TRUE(second->taken);
    leave();

    c_save_data saved;
    ASSERT_TRUE(read_saved(&saved));
    // Coin index 1 sets bit 1 << 1 = 0x2.
    EXPECT_EQ(0x2, saved.coins_ch2);
    EXPECT_EQ(unspent + 1, saved.coins_unspent);

    enter(new c_application_state_game_tex);
    ASSERT_EQ(2u, state->scene.coins.count());
    // With a coin missing, list places no longer match coin indices, so the index field is
    // compared.
    for (uint32_t i = 0; i < state->scene.coins.count(); ++i)
        EXPECT_NE(1, state->scene.coins[i].index);
    leave();
}

TEST_F(c_application_state_game_update_gl_test, the_test_state_stores_no_coin)
{
    const int32_t unspent = app_data.save_data.coins_unspent;
    // The values just outside chapters 1 to 7, the ones with a coin field.
    for (int level : {0, 8}) {
        SCOPED_TRACE(level);
        app_data.save_data.current_level = level;
        enter(new c_application_state_game_tex);
        ASSERT_EQ(3u, state->scene.coins.count());
        collect(&state->scene.coins[0]);
        EXPECT_TRUE(state->scene.coins[0].taken);
        leave();
        c_save_data saved;
        ASSERT_TRUE(read_saved(&saved));
        EXPECT_EQ(unspent, saved.coins_unspent);
        for (int32_t bits : {saved.coins_ch1, saved.coins_ch2, saved.coins_ch3, saved.coins_ch4, saved.coins_ch5,
                             saved.coins_ch6, saved.coins_ch7})
            EXPECT_EQ(0, bits);
    }
}

TEST_F(c_application_state_game_update_gl_test, a_click_waits_for_title_tick_200_then_runs_brask_with_the_cue)
{
    if (context()->sound_device.engine)
        context()->sound_device.engine->drop();
    context()->sound_device.engine = fake_sound_engine_create(&log);
    enter(new c_application_state_game_tex);
    c_scene_character_object* brask = state->current_character;
    ASSERT_NE(nullptr, brask);
    brask->run_selected = true;
    // A point beside Brask, in pixels of the 1280 x 720 window.
    const int x = WINDOW_WIDTH / 2 + 200;
    const int y = WINDOW_HEIGHT / 2 + 100;

    step(198);
    EXPECT_EQ(198, state->title_ticks);
    state->on_mouse_button(context(), &app_data, 0, 1, x, y);
    state->on_mouse_button(context(), &app_data, 0, 0, x, y);
    EXPECT_NE(C_SCENE_CHARACTER_ACTION_RUN_TO, brask->action) << "the title card is still young";

    // 198 + 2 brings the title to tick 200.
    step(2);
    // Picked after the last step, so the test and the click use the same camera.
    const mm_vec3 point = state->pick_play_plane(context(), x, y);
    // Empties the log, so that only cues of the coming click are counted.
    log.take();
    state->on_mouse_button(context(), &app_data, 0, 1, x, y);
    state->on_mouse_button(context(), &app_data, 0, 0, x, y);
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_RUN_TO, brask->action);
    EXPECT_FLOAT_EQ(point.y - 1.0f, brask->action_target.y);
    EXPECT_GT(point.x, state->camera.position.x) << "right of the centre is +x";
    int cues = 0;
    for (const std::string& call : log.take())
        cues += call.rfind("play data/rom/audio/hud/jh_hud_direction.wav ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(1, cues);
    leave();
}

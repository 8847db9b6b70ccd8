// The chapter's input slots, fed as the main loop feeds them: window pixels,
// GLFW key and button codes, the remapped gamepad codes and stick axes.
#include "tests/game/states/game/c_application_state_game_step_fixture.h"

#include "game/play/c_scene_ui_button_crane_control.h"
#include "game/play/c_scene_ui_button_open_door.h"
#include "game/play/c_scene_ui_button_trigger.h"
#include "game/ui/c_ui_element_button_push_image.h"
#include "game/world/doors/c_scene_door_object.h"
#include "game/world/machinery/c_scene_crane.h"
#include "game/world/c_scene_physics_box.h"
#include "engine/app/mm_context.h"
#include "engine/app/mm_input.h"
#include "engine/gpu/mm_material.h"
#include "engine/ui/mm_ui_element_highlight.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace {

// Mouse button and action codes as GLFW numbers them. LEFT and RELEASE are both 0 but go into
// different parameters of on_mouse_button, so swapping them would compile without a warning.
const int LEFT = 0;
const int PRESS = 1;
const int RELEASE = 0;
// PAD_DOWN indexes the polled button array filled in by stick(), while the PAD_ constants below it
// are event codes passed through pad_button().
const int PAD_DOWN = 1;
const int PAD_A = 4;
const int PAD_SHOULDER_PREVIOUS = 10;
const int PAD_SHOULDER_NEXT = 12;

// Reaches the gamepad slots by two routes: stick() hands over a whole polled state, as for one
// frame, and pad_button() sends a single press or release. Tests that need both the stick and time
// to pass must call step() themselves.
class c_application_state_game_input : public c_game_step_test {
protected:
    void stick(float x, float y, int held_button = -1)
    {
        // Zeroed first, so each call describes a pad with all other buttons up; a button held in
        // one call is let go by the next one that doesn't name it.
        mm_gamepad_state pad = {};
        pad.present = true;
        pad.axis_count = 2;
        pad.axes[0] = x;
        pad.axes[1] = y;
        pad.button_count = MM_GAMEPAD_BUTTONS;
        // The default of -1 means no button. Without this check it would write in front of the
        // array.
        if (held_button >= 0)
            pad.buttons[held_button] = 1;
        game.on_gamepad(&unit.context, &app_data, &pad);
    }

    void pad_button(int code, int action) { game.on_gamepad_button(&unit.context, &app_data, code, action); }

    // A bar of one trigger button whose focus position is at x, in reach of
    // the camera once faded in.
    c_scene_ui_button* add_button_at(float x)
    {
        c_scene_ui_element_multibox* box = game.scene_ui.add_multibox(&unit.context, {x, -1.0f, 0.0f});
        mm_material* icon = game.scene_ui.resources.material(c_scene_ui_resources::ICON_EXAMINE);
        return box->button_bar.add_button(
            new c_scene_ui_button_trigger(&unit.context, icon, &trigger_id, {x, 0.0f, 0.0f}, 2.0f));
    }

    // One trigger is shared by every button that add_button_at makes. The tests tell the buttons
    // apart by pointer, so the common trigger doesn't blur them.
    c_scene_position_trigger trigger_id;
    c_scene_machinery_builder machinery; // outlives the scene's machinery: TearDown clears the scene
};

TEST_F(c_application_state_game_input, escape_opens_and_closes_the_pause_menu_but_not_over_the_information_panel)
{
    // The GLFW code of the Escape key.
    const int ESCAPE = 256;
    game.on_key(&unit.context, &app_data, ESCAPE, PRESS);
    EXPECT_TRUE(game.panel_pause->visible);
    EXPECT_FALSE(game.panel_hud->visible);
    game.on_key(&unit.context, &app_data, ESCAPE, RELEASE);
    EXPECT_TRUE(game.panel_pause->visible) << "a release does nothing";
    game.on_key(&unit.context, &app_data, ESCAPE, PRESS);
    EXPECT_TRUE(game.panel_hud->visible);
    EXPECT_FALSE(game.panel_pause->visible);
    EXPECT_EQ(0, plays_of("jh_hud_pause")) << "no cue for the key";

    // Both panels must swallow the key: the panel stays up and the pause menu stays hidden.
    // show_panel sets up each round afresh, so the second doesn't depend on how the first ended.
    for (mm_ui_element_composite* panel : {game.panel_info, game.panel_dialogue}) {
        game.show_panel(panel);
        game.on_key(&unit.context, &app_data, ESCAPE, PRESS);
        EXPECT_TRUE(panel->visible);
        EXPECT_FALSE(game.panel_pause->visible);
    }
}

TEST_F(c_application_state_game_input, a_left_click_with_run_on_runs_to_the_point_one_below_with_the_cue)
{
    brask->run_selected = true;
    const int x = 800;
    const int y = 300;
    // The expected point comes from the game's own picking, so this test checks what the click
    // does with the point, not where the pixel lands.
    const mm_vec3 point = game.pick_play_plane(&unit.context, x, y);
    EXPECT_FLOAT_EQ(1.0f, point.z) << "on the play plane";
    // Counted beforehand because the queue may already hold hits; only the difference of one
    // matters.
    const uint32_t hits = app_data.measurement_queue.pending.count();

    click(x, y);

    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_RUN_TO, brask->action);
    EXPECT_FLOAT_EQ(point.x, brask->action_target.x);
    // The order aims one unit below the picked point: a pick at y 3 would give a target at y 2.
    EXPECT_FLOAT_EQ(point.y - 1.0f, brask->action_target.y);
    EXPECT_FALSE(brask->walking_pace);
    EXPECT_TRUE(game.moved);
    EXPECT_EQ(1, plays_of("jh_hud_direction"));
    EXPECT_EQ(hits + 1, app_data.measurement_queue.pending.count()) << "the character-move hit";
}

// Orders are let through from tick 200 on, and only while the chapter isn't complete. The cases
// sit on both sides of that edge, 199 and 200, and then far past it with the chapter complete.
TEST_F(c_application_state_game_input, clicks_wait_for_the_title_card_and_stop_for_the_completion)
{
    struct gate_case {
        int title_ticks;
        bool complete;
        bool moves;
    };
    const gate_case cases[] = {{199, false, false}, {200, false, true}, {1000, true, false}};
    for (const gate_case& c : cases) {
        SCOPED_TRACE(c.title_ticks);
        // The second case leaves a walk order behind. Without the cancel, the third would find it
        // still there and fail although its click was refused.
        brask->cancel_action();
        game.title_ticks = c.title_ticks;
        game.chapter_complete = c.complete;
        click(900, 400);
        EXPECT_EQ(c.moves, brask->action == C_SCENE_CHARACTER_ACTION_WALK_TO);
    }
}

TEST_F(c_application_state_game_input, a_left_button_held_40_steps_aims_and_its_release_gives_no_order)
{
    // Read before the press, since the check below only asks that the aim has changed.
    const uint16_t aim_before = brask->visual.aim;
    game.on_mouse_button(&unit.context, &app_data, LEFT, PRESS, 1100, 200);
    step(40);
    // The count grows by one per step while the button is held, so 40 steps give exactly 40; the
    // release puts it back to 0.
    EXPECT_EQ(40u, game.aim_ticks);
    EXPECT_NE(aim_before, brask->visual.aim) << "aimed at the cursor";

    // Released at the pixel where it was pressed, so the missing order is due to the long hold and
    // not to a moved pointer.
    game.on_mouse_button(&unit.context, &app_data, LEFT, RELEASE, 1100, 200);
    EXPECT_EQ(0u, game.aim_ticks);
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_NONE, brask->action);
    EXPECT_EQ(0, plays_of("jh_hud_direction"));

    // Released, the aim returns to the holster.
    step(200);
    EXPECT_LE(std::abs(int(brask->visual.aim) - 45000), 256);
}

// Follows a press through its two stages: the release only posts an action to scene_ui.actions,
// and the next step performs it. The count is therefore checked before stepping and the door
// after.
TEST_F(c_application_state_game_input, a_click_on_an_in_world_button_presses_it_and_its_action_is_performed)
{
    c_scene_door_object* door =
        game.scene.doors.add_door(&unit.context, "cellar", "doors/leaf.mmm", 13.0f, 0.0f, 0.0f);
    c_scene_ui_element_multibox* box = game.scene_ui.add_multibox(&unit.context, {5.0f, 0.5f, 0.0f});
    mm_material* icon = game.scene_ui.resources.material(c_scene_ui_resources::ICON_DOOR_CLOSED);
    box->button_bar.add_button(new c_scene_ui_button_open_door(&unit.context, icon, door, brask->position, 2.0f));
    step(40); // the bar fades in
    // Stops here if the bar isn't fully shown, so a fade that takes longer than 40 steps isn't
    // mistaken for a failed press.
    ASSERT_EQ(255, box->button_bar.box.alpha);

    int x = 0;
    int y = 0;
    pixel_of(box->button_bar.button_position(0), &x, &y);
    click(x, y);
    ASSERT_EQ(1u, game.scene_ui.actions.count()) << "posted on release";
    EXPECT_EQ(0, plays_of("jh_hud_direction")) << "no move order besides";

    // One step is enough because the button was given the character's own position, although the
    // door itself stands at x 13.
    step();
    EXPECT_TRUE(door->is_open);
}

// The pause menu drops presses only: an arrow held when it came stops when
// the button is let go behind it, and the next click after it walks.
TEST_F(c_application_state_game_input, a_crane_arrow_let_go_behind_the_pause_menu_stops_the_crane_there)
{
    const int ESCAPE = 256;
    c_scene_crane* crane = machinery.add_crane(&unit.context, &game.scene, {6.0f, 5.0f, 0.0f}, false);
    c_scene_ui_element_multibox* box = game.scene_ui.add_multibox(&unit.context, {5.0f, 0.5f, 0.0f});
    mm_material* icon = game.scene_ui.resources.material(c_scene_ui_resources::ICON_EXAMINE);
    auto* arrow = new c_scene_ui_button_crane_control(&unit.context, icon);
    arrow->crane = crane;
    arrow->control = c_scene_crane::CONTROL_MOVE_RIGHT;
    arrow->position = brask->position; // in reach: no walk to the controls
    box->button_bar.add_button(arrow);
    step(40);
    ASSERT_EQ(255, box->button_bar.box.alpha);
    // Reads the place from the Bullet body, so it reports where the simulation has the carriage,
    // not what the controls ask for.
    auto carriage_x = [&] { return crane->crane_body->body->getWorldTransform().getOrigin().x(); };

    mm_vec3 at = box->button_bar.button_position(0);
    at.y += 0.5f; // the icon's centre
    int x = 0;
    int y = 0;
    pixel_of(at, &x, &y);
    game.on_mouse_button(&unit.context, &app_data, LEFT, PRESS, x, y);
    step(20);
    // Proves the crane was really being driven; otherwise the checks that it stopped would pass
    // for a crane that never started.
    ASSERT_TRUE(crane->move_right);
    // Taken while the arrow is still held, as the reference for where the carriage must remain.
    const float held_x = carriage_x();

    game.on_key(&unit.context, &app_data, ESCAPE, PRESS);
    ASSERT_TRUE(game.panel_pause->visible);
    // The release comes at a fixed pixel instead of the arrow's own x and y: letting go has to
    // stop the crane wherever the pointer is by then.
    game.on_mouse_button(&unit.context, &app_data, LEFT, RELEASE, 640, 360);
    step();
    EXPECT_FALSE(crane->move_right) << "stopped at the release";
    EXPECT_FALSE(arrow->is_pressed);

    // A press behind the menu reaches no button.
    click(x, y);
    step();
    EXPECT_FALSE(arrow->is_pressed);
    EXPECT_FALSE(crane->move_right);

    game.on_key(&unit.context, &app_data, ESCAPE, PRESS);
    ASSERT_TRUE(game.panel_hud->visible);
    // With the menu gone, these steps give a carriage that was still driven time to leave held_x.
    // The tolerance of 0.05 allows for a little travel while stopping.
    step(30);
    EXPECT_FALSE(crane->move_right);
    EXPECT_NEAR(held_x, carriage_x(), 0.05f) << "the carriage stays where it was let go";

    // A press still remembered from behind the menu could use up this click, so it must give an
    // ordinary walk order.
    click(900, 400);
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_WALK_TO, brask->action) << "the next click is a move order";
}

// A frame buffer twice the window's size (a high-density screen): the
// pointer's window pixels find the in-world button and the ground alike.
TEST_F(c_application_state_game_input, buttons_and_ground_are_picked_in_window_pixels_on_a_larger_frame_buffer)
{
    // Only the frame buffer grows; the window keeps its size. Picking that divided by the frame
    // buffer width would take a pointer at the window's right edge for one in the middle, as w /
    // 2w is 0.5.
    unit.context.framebuffer_width = 2 * unit.context.window_width;
    unit.context.framebuffer_height = 2 * unit.context.window_height;
    c_scene_door_object* door =
        game.scene.doors.add_door(&unit.context, "cellar", "doors/leaf.mmm", 13.0f, 0.0f, 0.0f);
    c_scene_ui_element_multibox* box = game.scene_ui.add_multibox(&unit.context, {5.0f, 0.5f, 0.0f});
    mm_material* icon = game.scene_ui.resources.material(c_scene_ui_resources::ICON_DOOR_CLOSED);
    box->button_bar.add_button(new c_scene_ui_button_open_door(&unit.context, icon, door, brask->position, 2.0f));
    step(40);
    ASSERT_EQ(255, box->button_bar.box.alpha);

    int x = 0;
    int y = 0;
    pixel_of(box->button_bar.button_position(0), &x, &y);
    click(x, y);
    ASSERT_EQ(1u, game.scene_ui.actions.count()) << "the button's centre presses it";
    step();
    EXPECT_TRUE(door->is_open);

    // The z of 1 puts the point on the play plane, so the click should pick this very point and
    // the order should go to y 1 - 1 = 0.
    const mm_vec3 ground = {9.0f, 1.0f, 1.0f}; // on the play plane
    pixel_of(ground, &x, &y);
    click(x, y);
    ASSERT_EQ(C_SCENE_CHARACTER_ACTION_WALK_TO, brask->action);
    // Not an exact comparison, because pixel_of gives whole pixels and the point picked back from
    // them is slightly off.
    EXPECT_NEAR(ground.x, brask->action_target.x, 0.05f);
    EXPECT_NEAR(ground.y - 1.0f, brask->action_target.y, 0.05f);
}

// Relies on g_gamepad_used being false on entry, the flag the other gamepad tests switch on. Both
// inputs would act with it set: a push of 0.9 runs and code 14 pauses.
TEST_F(c_application_state_game_input, a_gamepad_never_used_in_the_menu_does_nothing)
{
    stick(0.9f, 0.0f);
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_NONE, brask->action);
    pad_button(14, PRESS);
    EXPECT_FALSE(game.panel_pause->visible);
}

// The stick sends the current character toward the reachable network point
// 4 units per full push away: walking, running, or stopping at rest unless
// a click or button order is under way. Stick up (negative raw y) and the
// down-coded direction button 1 both climb the ladder at x 6.
TEST_F(c_application_state_game_input, the_stick_walks_runs_and_stops_the_current_character)
{
    g_gamepad_used = true;
    // Chosen by squared length: about 0.707 squares to 0.5 and walks, about 0.894 squares to 0.8
    // and runs, so the change of pace lies between the two.
    const float half = std::sqrt(0.5f);
    const float most = std::sqrt(0.8f);
    // One stick state and the order expected from it. A held_button of -1 means none, and
    // target_y_above is a strict lower bound: -1 accepts the ground at 0, while 3 demands a point
    // up the ladder.
    struct stick_case {
        const char* name;
        float x;
        float y;
        int held_button;
        bool moved_before;
        int32_t action;
        float target_x;
        float target_y_above; // the target's y is above this
    };
    // The 4 in the expected x is where the push starts from: half gives 4 + 4 * 0.707 = 6.83 and
    // most gives 4 + 4 * 0.894 = 7.58. The climbs expect the ladder's x of 6 instead. The last two
    // cases differ only in moved, which decides whether a resting stick cancels the walk to x 20.
    const stick_case cases[] = {
        {"squared length 0.5 walks", half, 0.0f, -1, false, C_SCENE_CHARACTER_ACTION_WALK_TO, 4.0f + 4.0f * half, -1.0f},
        {"squared length 0.8 runs", most, 0.0f, -1, false, C_SCENE_CHARACTER_ACTION_RUN_TO, 4.0f + 4.0f * most, -1.0f},
        {"stick up climbs", 0.0f, -0.9f, -1, false, C_SCENE_CHARACTER_ACTION_RUN_TO, 6.0f, 3.0f},
        {"direction button 1 climbs", 0.0f, 0.0f, PAD_DOWN, false, C_SCENE_CHARACTER_ACTION_RUN_TO, 6.0f, 3.0f},
        {"at rest stops", 0.05f, 0.0f, -1, false, C_SCENE_CHARACTER_ACTION_NONE, 0.0f, 0.0f},
        {"at rest keeps a click's order", 0.05f, 0.0f, -1, true, C_SCENE_CHARACTER_ACTION_WALK_TO, 20.0f, -1.0f},
    };
    for (const stick_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a walk to a far point, so a stop, a new target and a kept order
        // can all be told apart.
        brask->walk_to({20.0f, 0.0f, 0.0f});
        game.moved = c.moved_before;
        stick(c.x, c.y, c.held_button);
        EXPECT_EQ(c.action, brask->action);
        // A stopped character has no target worth comparing; the zeros in that row are only
        // fillers.
        if (c.action == C_SCENE_CHARACTER_ACTION_NONE)
            continue;
        EXPECT_NEAR(c.target_x, brask->action_target.x, 1e-4f);
        EXPECT_GT(brask->action_target.y, c.target_y_above);
        // Stick orders must leave moved as it was. If they set it, the stick coming to rest would
        // see a click's order and no longer stop the character.
        EXPECT_EQ(c.moved_before, game.moved);
    }
}

// In cover with the stick at rest nothing sounds; the push that takes the
// character out of cover gives the cue once.
TEST_F(c_application_state_game_input, the_cover_out_cue_plays_once_when_the_stick_leaves_cover)
{
    g_gamepad_used = true;
    const char* const cue = "jh_hud_cover_out.wav";
    // With no link the character stands on a node, so the cover set on that node below applies to
    // where he is.
    ASSERT_EQ(nullptr, brask->walker.link);
    brask->walker.node->cover_type = 1;
    // Stick first, then step, once per frame. Sixty frames at rest would expose a cue that sounds
    // on entering cover or repeats while in it.
    for (int frame = 0; frame < 60; ++frame) {
        stick(0.0f, 0.0f);
        step();
    }
    EXPECT_EQ(0, plays_of(cue));
    EXPECT_EQ(brask->walker.node, game.scene.paths.nodes[2]);

    // The push is held for 30 frames but the cue may count only once, so it has to hang on the
    // moment of leaving and not on the stick being pushed.
    for (int frame = 0; frame < 30; ++frame) {
        stick(0.9f, 0.0f);
        step();
    }
    EXPECT_EQ(1, plays_of(cue));
    EXPECT_GT(brask->position.x, 4.5f);
}

TEST_F(c_application_state_game_input, the_shoulder_button_moves_the_target_along_x_and_wraps)
{
    g_gamepad_used = true;
    // Added in the order 3, 1, 2, so that moving by x gives a different result from moving by
    // order of creation.
    c_scene_ui_button* at_3 = add_button_at(3.0f);
    c_scene_ui_button* at_1 = add_button_at(1.0f);
    c_scene_ui_button* at_2 = add_button_at(2.0f);
    step(40);
    EXPECT_EQ(at_3, game.target_highlight->button) << "the step chose the nearest to the chest";

    // Set by hand to the middle button: next goes from 2 to 3 and then wraps to 1, and previous
    // wraps back to 3 before going down to 2 and 1.
    game.target_highlight->button = at_2;
    pad_button(PAD_SHOULDER_NEXT, PRESS);
    EXPECT_EQ(at_3, game.target_highlight->button);
    EXPECT_TRUE(game.target_locked);
    // No step has run since the press, so the press itself must move the highlight to the button.
    EXPECT_FLOAT_EQ(3.0f, game.target_highlight->transform.position.x);
    pad_button(PAD_SHOULDER_NEXT, PRESS);
    EXPECT_EQ(at_1, game.target_highlight->button);
    pad_button(PAD_SHOULDER_PREVIOUS, PRESS);
    EXPECT_EQ(at_3, game.target_highlight->button) << "back over the start";
    pad_button(PAD_SHOULDER_PREVIOUS, PRESS);
    EXPECT_EQ(at_2, game.target_highlight->button);
    pad_button(PAD_SHOULDER_PREVIOUS, PRESS);
    EXPECT_EQ(at_1, game.target_highlight->button);
    step();
    EXPECT_EQ(at_1, game.target_highlight->button) << "a locked target stays";

    // Its bar loses the button: the next step lets go of it.
    static_cast<c_scene_ui_element_multibox*>(game.scene_ui.elements.tail()->prev->payload)
        ->button_bar.buttons.delete_all();
    // The button just deleted is at_1: its bar was the second of three added, hence the one before
    // the tail. From here at_1 is dangling and must not be used. This step only clears the lock
    // and the target; choosing a new one is left to the step after.
    step();
    EXPECT_FALSE(game.target_locked);
    EXPECT_EQ(nullptr, game.target_highlight->button);
    step();
    EXPECT_EQ(at_3, game.target_highlight->button) << "unlocked, the nearest again";
}

TEST_F(c_application_state_game_input, start_pauses_with_the_cue_and_a_resumes)
{
    g_gamepad_used = true;
    pad_button(14, PRESS);
    EXPECT_TRUE(game.panel_pause->visible);
    EXPECT_FALSE(game.panel_hud->visible);
    // The start button sounds the cue, unlike the Escape key, which opens the same menu silently.
    EXPECT_EQ(1, plays_of("jh_hud_pause"));

    pad_button(PAD_A, PRESS);
    EXPECT_TRUE(game.panel_hud->visible) << "resume, the highlight's first button";
    EXPECT_EQ(game.panel_pause, c_application_state_game::last_press_panel);
    // Still one, so resuming adds no cue of its own.
    EXPECT_EQ(1, plays_of("jh_hud_pause"));
}

TEST_F(c_application_state_game_input, a_pressed_a_acts_on_the_target_button_and_a_deleted_one_is_dropped)
{
    g_gamepad_used = true;
    c_scene_ui_button* button = add_button_at(3.0f);
    step(40);
    ASSERT_EQ(button, game.target_highlight->button);

    pad_button(PAD_A, PRESS);
    pad_button(PAD_A, RELEASE);
    EXPECT_EQ(1u, game.scene_ui.actions.count()) << "the live button posted";
    // Empties the queue so that the second press is counted from zero.
    game.scene_ui.actions.delete_all();

    // The target is alive at the press and gone at the release. The release must find that out
    // before using the highlight's pointer, then post nothing and clear the target.
    pad_button(PAD_A, PRESS);
    // The bar loses its buttons before the release.
    static_cast<c_scene_ui_element_multibox*>(game.scene_ui.elements.tail()->payload)->button_bar.buttons.delete_all();
    pad_button(PAD_A, RELEASE);
    EXPECT_EQ(0u, game.scene_ui.actions.count());
    EXPECT_EQ(nullptr, game.target_highlight->button);
}

TEST_F(c_application_state_game_input, the_pause_stick_moves_one_button_per_push_and_needs_the_centre_between)
{
    g_gamepad_used = true;
    mm_material icon;
    // The three buttons lie from left to right at x -0.8, 0 and 0.8, and the highlight starts on
    // the leftmost, so pushes to the right visit them in that order.
    game.button_menu = new c_ui_element_button_push_image(-0.8f, 0.1f, 0.1f, 0.1f, &unit.context, &icon, 17);
    game.button_restart = new c_ui_element_button_push_image(0.0f, 0.1f, 0.1f, 0.1f, &unit.context, &icon, 16);
    game.button_resume = new c_ui_element_button_push_image(0.8f, 0.1f, 0.1f, 0.1f, &unit.context, &icon, 15);
    game.pause_highlight = new mm_ui_element_highlight(0.3f, 0.2f, game.button_menu, &unit.context, &icon);
    // The casts give the braced list a single element type; the buttons and the highlight are of
    // different classes, and the loop couldn't deduce one.
    for (mm_ui_element* e : {static_cast<mm_ui_element*>(game.button_menu), static_cast<mm_ui_element*>(game.button_restart),
                             static_cast<mm_ui_element*>(game.button_resume), static_cast<mm_ui_element*>(game.pause_highlight)})
        game.panel_pause->add_child(e);
    game.panel_hud->visible = false;
    game.panel_pause->visible = true;

    // The pushes run in sequence and each depends on the last. After a move the stick must come
    // back near the centre before it can move again: 0.45 isn't near enough, so the next 0.9 does
    // nothing, but 0.3 is, so the 0.9 after it moves on to resume.
    const struct {
        float x;
        mm_ui_element* highlighted;
    } pushes[] = {
        {0.9f, game.button_restart}, {0.9f, game.button_restart}, // held: no second move
        {0.45f, game.button_restart}, {0.9f, game.button_restart}, // not near the centre yet
        {0.3f, game.button_restart}, {0.9f, game.button_resume},
        {0.0f, game.button_resume},  {0.9f, game.button_resume}, // no wrap
        {0.0f, game.button_resume},  {-0.9f, game.button_restart},
    };
    for (const auto& p : pushes) {
        stick(p.x, 0.0f);
        EXPECT_EQ(p.highlighted, game.pause_highlight->target) << p.x;
    }
    // The highlight ends on the restart button and must have taken over its x, not just its
    // pointer.
    EXPECT_FLOAT_EQ(0.0f, game.pause_highlight->x);
}

} // namespace

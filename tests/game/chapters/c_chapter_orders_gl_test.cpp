// Orders as a player gives them, through the game's own input only: one
// click on an in-world button walks the current character there and carries
// the action out on arrival; a refused talk or action says why; the click
// that closes a talk walks no one; pausing the prologue keeps it a prologue.
#include "game/chapters/ch1/c_application_state_game_ch1.h"
#include "game/chapters/ch3/c_application_state_game_ch3.h"
#include "game/chapters/ch4/c_application_state_game_ch4.h"

#include "game/play/c_scene_ui_element_multibox.h"
#include "game/play/c_scene_ui_element_status.h"
#include "game/ui/c_ui_element_button_push_image.h"
#include "game/ui/c_ui_element_move_order.h"
#include "game/ui/c_ui_element_vidi_printer.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "tests/game/chapters/c_chapter_driver_fixture.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_graphic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using ch1 = c_application_state_game_ch1;

const int KEY_SPACE = 32;
const int KEY_ESCAPE = 256;
const int KEY_ENTER = 257;
const int LEFT = 0;
const int PRESS = 1;
const int RELEASE = 0;

class c_chapter_orders : public c_chapter_driver_test {
protected:
    ch1* chapter() { return static_cast<ch1*>(state.get()); }

    // The window pixel of a point in the UI's units (y up), as the UI
    // root maps a click.
    void ui_pixel(float ux, float uy, int* x, int* y)
    {
        *x = int(std::lround((ux / state->ui.width + 0.5f) * WINDOW_WIDTH));
        *y = int(std::lround((0.5f - uy / state->ui.height) * WINDOW_HEIGHT));
    }

    void ui_click(float ux, float uy)
    {
        int x = 0;
        int y = 0;
        ui_pixel(ux, uy, &x, &y);
        click(x, y);
    }

    void key(int code)
    {
        state->on_key(context(), &app_data, code, PRESS);
        state->on_key(context(), &app_data, code, RELEASE);
    }

    // The pixel of the first button on the element's bar, as it is drawn.
    bool button_pixel(c_scene_ui_element* element, int* x, int* y)
    {
        c_scene_ui_element_multibox* box = dynamic_cast<c_scene_ui_element_multibox*>(element);
        if (!box)
            return false;
        mm_vec3 at = box->button_bar.button_position(0);
        at.y += 0.5f;
        return pixel_of(at, x, y);
    }

    // The talk played to its end by clicks on the dialogue panel's strip,
    // each a press and a release in one frame followed by a step.
    bool click_talk_through(int budget = DIALOGUE_TICKS)
    {
        for (int i = 0; i < budget && state->dialogue_active; ++i) {
            if (state->reply_count > 0)
                ui_click(-0.4494f, -0.75f);
            else
                ui_click(0.0f, 0.75f);
            tick();
            if (HasFatalFailure())
                return false;
        }
        return !state->dialogue_active;
    }

    bool hand_over_prologue()
    {
        return wait_for([this]() { return !state->input_locked && state->title_ticks >= 200; }, 3000,
                        "the prologue to hand over");
    }
};

} // namespace

// A look button five units off (the farthest a bar shows from): pressed,
// held for the few steps of a real click while the camera follows, released;
// then only steps. The look's talk starts on arrival.
TEST_F(c_chapter_orders, one_click_on_a_look_button_walks_there_and_reads_it)
{
    enter_at(new ch1, 1, 0);
    ASSERT_TRUE(hand_over_prologue());
    ASSERT_TRUE(wait_for([this]() { return !chapter()->prologue; }, 3000, "the prologue's end"));
    c_scene_entity_object* look = chapter()->points[ch1::BRASK02];
    ASSERT_TRUE(walk_to_point(look->position + mm_vec3{-5.0f, 0.0f, 0.0f}, "five units west of the look"));
    auto* box = static_cast<c_scene_ui_element_multibox*>(look->element);
    ASSERT_TRUE(wait_for([&]() { return box->button_bar.box.alpha == 255; }, 600, "the look's bar"));
    int x = 0;
    int y = 0;
    ASSERT_TRUE(button_pixel(look->element, &x, &y));
    state->on_mouse_button(context(), &app_data, LEFT, PRESS, x, y);
    tick(6);
    state->on_mouse_button(context(), &app_data, LEFT, RELEASE, x, y);
    ASSERT_TRUE(wait_for([this]() { return state->dialogue_active; }, 1500, "the look's talk"));
    EXPECT_EQ(chapter()->dialogues[ch1::JAZZROOM1], state->dialogue);
}

// Chapter 3: Tobel and Lirenne wait in the hotel lift's cabin; Brask, four
// units to its left, presses the floor button once and walks in. The lift
// is sent on his arrival, with no second click.
TEST_F(c_chapter_orders, one_click_on_the_lift_floor_button_sends_the_lift_on_arrival)
{
    typedef c_application_state_game_ch3 ch3;
    ch3* chapter = new ch3;
    enter_at(chapter, 3, 0);
    const mm_vec3 intro = chapter->get_position(mm_string("trigger_intro"));
    int x = 0;
    int y = 0;
    ASSERT_TRUE(wait_for(
        [&]() {
            if (state->dialogue_active)
                return true;
            if (state->current_character->motion == C_SCENE_CHARACTER_MOTION_STANDING &&
                pixel_of({intro.x, intro.y + 1.0f, 1.0f}, &x, &y))
                click(x, y);
            return false;
        },
        WALK_TICKS, "the intro"));
    ASSERT_TRUE(finish_dialogue());
    const mm_vec3 base = chapter->points[ch3::P_LIFT_BASE]->position;
    ASSERT_TRUE(select("tobel") && walk_to_point(base + mm_vec3{0.5f, 0.0f, 0.0f}, "tobel"));
    ASSERT_TRUE(select("lirenne") && walk_to_point(base, "lirenne"));
    ASSERT_TRUE(select("brask") && walk_to_point(base + mm_vec3{-4.0f, 0.0f, 0.0f}, "left of the cabin"));
    ASSERT_TRUE(press(chapter->points[ch3::P_LIFT_BASE]->element,
                      buttons_of(chapter->points[ch3::P_LIFT_BASE]->element).front(), PRESS_TICKS,
                      [&]() { return chapter->lift->target != nullptr; }))
        << "Brask stopped at " << chapter->brask->position.x << ", " << chapter->brask->position.y
        << ", the button at " << base.x << ", " << base.y;
}

// Chapter 4: Brask walks past Bruneth on an earlier click; the talk button,
// pressed once as he passes it, turns him back, and on his arrival the talk
// is had or refused with a notice, with no second click.
TEST_F(c_chapter_orders, one_click_on_a_talk_button_passed_while_walking_acts_on_arrival)
{
    typedef c_application_state_game_ch4 ch4;
    ch4* chapter = new ch4;
    enter_at(chapter, 4, 1);
    ASSERT_TRUE(select("brask"));
    c_scene_character_object* brask = chapter->brask;
    c_scene_entity_object* bruneth = chapter->entity_bruneth;
    auto* box = static_cast<c_scene_ui_element_multibox*>(bruneth->element);
    const mm_vec3 button = box->button_bar.transform.position;
    const float way = brask->position.x < button.x ? 1.0f : -1.0f;
    ASSERT_TRUE(walk_to_point(button + mm_vec3{-6.0f * way, 0.0f, 0.0f}, "six units before Bruneth"));
    c_scene_ui_element_status& status = brask->overhead_element->status;
    ASSERT_TRUE(wait_for([&]() { return status.timer == 0; }, 600, "no notice over Brask"));

    // The earlier click: the ground well past Bruneth.
    int x = 0;
    int y = 0;
    const mm_vec3 past = button + mm_vec3{10.0f * way, 0.0f, 0.0f};
    ASSERT_TRUE(pixel_of({past.x, past.y + 1.0f, 1.0f}, &x, &y));
    click(x, y);
    ASSERT_TRUE(wait_for([&]() { return (brask->position.x - button.x) * way > 3.0f; }, WALK_TICKS,
                         "Brask to pass the button"));
    ASSERT_TRUE(brask->moving);
    ASSERT_EQ(255, box->button_bar.box.alpha);
    ASSERT_TRUE(button_pixel(bruneth->element, &x, &y));
    click(x, y);
    ASSERT_TRUE(state->scene_ui.actions.count() > 0 || state->pending_active) << "the click pressed nothing";
    EXPECT_TRUE(wait_for([&]() { return state->dialogue_active || status.timer > 0; }, PRESS_TICKS,
                         "the talk or its refusal"))
        << "Brask stopped at " << brask->position.x << ", " << brask->position.y << ", the talk at "
        << state->pending_target.x << ", " << state->pending_target.y;
}

// A talk or action that waits for others says so over the current
// character, in the player's language, when the one who came alone presses
// it; the talk does not start.
TEST_F(c_chapter_orders, a_refused_talk_or_action_says_why)
{
    typedef std::function<c_scene_ui_element*(c_application_state_game*)> element_of;
    const struct {
        const char* what;
        int32_t level;
        int32_t checkpoint;
        std::function<c_application_state_game*()> make;
        const char* presser;
        element_of element;
        const char* key;
    } cases[] = {
        {"chapter 1: the clock tower without Tunnick", 1, 4, []() -> c_application_state_game* { return new ch1; },
         "brask",
         [](c_application_state_game* g) { return static_cast<ch1*>(g)->points[ch1::CLOCK_TOWER]->element; },
         "LOC_INSTRUCTION_GAME_BOTH_CHARACTERS_MUST_BE_NEAR"},
        {"chapter 4: Bruneth met by Brask alone", 4, 1,
         []() -> c_application_state_game* { return new c_application_state_game_ch4; }, "brask",
         [](c_application_state_game* g) {
             return static_cast<c_application_state_game_ch4*>(g)->entity_bruneth->element;
         },
         "LOC_INSTRUCTION_GAME_ALL_CHARACTERS_MUST_BE_NEAR"},
        {"chapter 3: the toolbox read by Brask", 3, 1,
         []() -> c_application_state_game* { return new c_application_state_game_ch3; }, "brask",
         [](c_application_state_game* g) {
             return static_cast<c_application_state_game_ch3*>(g)
                 ->points[c_application_state_game_ch3::P_ELEVATOR_TOOLBOX]
                 ->element;
         },
         "LOC_INSTRUCTION_GAME_WRONG_CHARACTER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        enter_at(c.make(), c.level, c.checkpoint);
        ASSERT_TRUE(select(c.presser));
        c_scene_ui_element* element = c.element(state.get());
        ASSERT_TRUE(element);
        ASSERT_TRUE(walk_to_point(static_cast<c_scene_ui_element_multibox*>(element)->button_bar.transform.position,
                                  "the button"));
        c_scene_ui_element_status& status = state->current_character->overhead_element->status;
        ASSERT_TRUE(press_first(element, PRESS_TICKS));
        EXPECT_FALSE(state->dialogue_active);
        EXPECT_GT(status.timer, 0) << "a notice over " << c.presser;
        c_scene_ui_element_status expected;
        expected.attach(context(), &state->scene_ui.resources);
        expected.set_text(context(), app_data.local_table.get_text(c.key));
        EXPECT_FLOAT_EQ(expected.text.width, status.text.width) << "the text of " << c.key;
        leave();
    }
}

// After a talk played to its end by clicks on the dialogue panel, the
// current character stands where it stood: no click on the panel gave a
// move order. A click on the sky then walks it to the ground below, and the
// walk marker stands on the ground at the walk's end.
TEST_F(c_chapter_orders, the_click_that_closes_a_talk_walks_no_one)
{
    enter_at(new ch1, 1, 0);
    ASSERT_TRUE(hand_over_prologue());
    ASSERT_TRUE(wait_for([this]() { return !chapter()->prologue; }, 3000, "the prologue's end"));
    c_scene_character_object* brask = chapter()->brask;
    ASSERT_TRUE(walk_to("bartender"));
    ASSERT_TRUE(press_first(chapter()->points[ch1::BARTENDER]->element));
    ASSERT_TRUE(state->dialogue_active);
    ASSERT_TRUE(click_talk_through());
    ASSERT_TRUE(dismiss_tutorial());
    const mm_vec3 stood = brask->position;
    tick(60);
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_NONE, brask->action);
    EXPECT_FLOAT_EQ(stood.x, brask->position.x);
    EXPECT_FALSE(state->move_order->active);

    // The panel's strip, clicked with no talk up, lies in the sky: the walk
    // goes to the ground under it and the marker with it.
    int x = 0;
    int y = 0;
    ui_pixel(0.6f, 0.75f, &x, &y);
    const mm_vec3 sky = state->pick_play_plane(context(), x, y);
    click(x, y);
    ASSERT_EQ(C_SCENE_CHARACTER_ACTION_WALK_TO, brask->action);
    tick();
    ASSERT_TRUE(state->move_order->active);
    const mm_vec3 marker = state->move_order->target;
    EXPECT_FLOAT_EQ(brask->reached_point.x, marker.x);
    EXPECT_FLOAT_EQ(brask->reached_point.y, marker.y) << "on the walk's end";
    EXPECT_LT(marker.y, sky.y - 2.0f) << "not in the sky";
}

// Escape during the typed prologue, a click on empty screen, Space and
// Return while paused, then Resume: the black backdrop is as it was, the
// prologue box shows again, nobody moved, and no in-world button under the
// backdrop takes a click.
TEST_F(c_chapter_orders, pausing_the_prologue_keeps_it_a_prologue)
{
    for (int at : {750, 1500, 2600, 3050}) {
        SCOPED_TRACE(at);
        enter_at(new ch1, 1, 0);
        ch1* c = chapter();
        ASSERT_TRUE(wait_for([&]() { return int(c->prologue_ticks) >= at; }, 4000, "the prologue's tick"));
        const uint32_t backdrop = state->title_backdrop->quad.color();
        ASSERT_EQ(0xff000000u, backdrop);
        const int title_ticks = state->title_ticks;
        const unsigned prologue_ticks = c->prologue_ticks;
        const mm_vec3 stood = c->brask->position;

        key(KEY_ESCAPE);
        ASSERT_TRUE(state->panel_pause->visible);
        tick(400); // longer than the card's fade and end
        ui_click(0.3f, -0.5f);
        key(KEY_SPACE);
        key(KEY_ENTER);
        tick(10);
        EXPECT_TRUE(state->panel_pause->visible);
        int x = 0;
        int y = 0;
        ui_pixel(0.8f, 0.1f, &x, &y); // Resume
        click(x, y);
        tick();
        ASSERT_TRUE(state->panel_hud->visible);
        EXPECT_EQ(backdrop, state->title_backdrop->quad.color());
        EXPECT_TRUE(state->title_backdrop->visible);
        EXPECT_TRUE(state->title_showing);
        EXPECT_TRUE(c->prologue_box->visible);
        EXPECT_EQ(title_ticks + (at < 3000 ? 0 : 1), state->title_ticks);
        EXPECT_EQ(prologue_ticks + 1, c->prologue_ticks);
        EXPECT_EQ(C_SCENE_CHARACTER_ACTION_NONE, c->brask->action);
        EXPECT_FLOAT_EQ(stood.x, c->brask->position.x);

        // The newspaper's look button beside Brask, under the backdrop,
        // takes no click.
        c_scene_ui_element* newspaper = c->points[ch1::NEWSPAPER]->element;
        ASSERT_TRUE(button_pixel(newspaper, &x, &y));
        click(x, y);
        EXPECT_EQ(0u, state->scene_ui.actions.count());
        EXPECT_FALSE(state->pending_active);
        leave();
    }
}

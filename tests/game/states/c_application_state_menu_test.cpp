// The main menu without GL: the event table, the forward-renderer rule, the
// credits sequencer, gamepad latches and focus moves, the page slide,
// thunder, the progress page, buying, chapter locks, home buttons, the
// display settings and the credit entries.
#include "game/states/c_application_state_menu.h"

#include "game/app/c_application.h"
#include "game/app/c_game_globals.h"
#include "game/ui/c_ui_element_button_push_image.h"
#include "game/ui/c_ui_element_button_push_text.h"
#include "tests/game/world/c_world_fixture.h"
#include "tests/engine/files/mm_temp_folder_fixture.h"
#include "tests/engine/ui/mm_ui_widget_fixture.h"
#include "engine/core/mm_globals.h"
#include "engine/files/mm_graphics_settings.h"
#include "engine/app/mm_input.h"
#include "platform/system/mm_random.h"
#include "engine/ui/mm_ui_button_position.h"
#include "engine/ui/mm_ui_element_button_push.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_graphic.h"
#include "engine/ui/mm_ui_element_highlight.h"
#include "engine/ui/mm_ui_element_text.h"
#include "platform/system/mm_user_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// 320 by 240 gives an aspect of 4/3, from which the expected places of the corner buttons follow,
// for example 0.2 - 4/3 = -1.13 for the settings button.
const uint32_t WINDOW_WIDTH = 320;
const uint32_t WINDOW_HEIGHT = 240;

// LOC_CREDIT_WRITER is left out on purpose: a missing key shows as itself.
const char* const table_rows[][2] = {
    {"LOC_CREDIT_CREATED_BY", "Created by"},
    {"LOC_CREDIT_SPECIAL_THANKS", "Special thanks"},
    {"LOC_CREDIT_ARTISTS", "Artists"},
    {"LOC_BUTTON_PLAY", "Play"},
    {"LOC_BUTTON_RESUME", "Resume"},
    {"LOC_BUTTON_CHAPTERS", "Chapters"},
    {"LOC_BUTTON_PROGRESS", "Progress"},
    {"LOC_BUTTON_DELETE", "Delete"},
    {"LOC_BUTTON_CANCEL", "Cancel"},
    {"LOC_MESSAGE_RESET", "Reset"},
};

// A path without a file reads as "<missing>", so the tests can tell "not written" from "written
// without the value" by one string compare.
std::string read_file(const std::string& path) { return mm_temp_folder::read(path); }

class c_application_state_menu_test : public ::testing::Test {
protected:
    // Order matters here: the user folder, the globals, the text table and the fonts are all in
    // place before state.enter, which already fills the credit lists from the table.
    void SetUp() override
    {
        // The path lives in a member, so the characters handed to the override stay alive until
        // TearDown clears it.
        user_folder = unit.folder.path() + "/user/";
        mm_user_folder_set_override(user_folder.c_str());
        // These globals outlive a test, so a pad woken or a latch left set by one test would
        // change the next one. They are reset here and again in TearDown.
        g_gamepad_used = false;
        g_stick_latch = false;
        g_pad_a_latch = false;
        // 60 is well above the limit of 15 frames, so the forward renderer is not switched on by a
        // slow reading left over from another test.
        g_frames_per_second = 60;
        aniso = false;

        mm_context& context = unit.context;
        context.window_width = context.framebuffer_width = WINDOW_WIDTH;
        context.window_height = context.framebuffer_height = WINDOW_HEIGHT;
        context.aspect = float(WINDOW_WIDTH) / float(WINDOW_HEIGHT);

        std::string table = "<loc><rows>";
        // Each pair becomes one row with the key as index and the text as value. The strings go in
        // unescaped, so a new row must not contain quotes, ampersands or angle brackets.
        for (const auto& row : table_rows)
            table += std::string("<row index=\"") + row[0] + "\" value=\"" + row[1] + "\"/>";
        table += "</rows></loc>";
        mm_unit_context::write_content("script/loc_en.xml", table);
        const std::string font = mm_test_font_text(mm_test_latin_codes());
        for (const char* name : {"fonts/bold_en.fnt", "fonts/font_en.fnt", "fonts/large.fnt"})
            mm_unit_context::write_content(name, font);

        app_data.save_data.lang = 2;
        app_data.change_state = false;
        app_data.next_state_id = -1;
        // Tests that need completed chapters change save_data between this call and their first
        // step(), because the first update already shows the home page that fits the save data.
        state.enter(&unit.context, &app_data);
    }
    void TearDown() override
    {
        // The exit runs while the override still stands and while unit.context is alive, so
        // anything it wrote to the user folder would land in the temporary folder.
        state.exit(&unit.context, &app_data);
        mm_user_folder_set_override(nullptr);
        g_gamepad_used = false;
        g_stick_latch = false;
        g_pad_a_latch = false;
        g_force_forward_render = false;
        aniso = false;
    }

    void step() { state.update(&unit.context, &app_data); }
    // Takes the queued path: the event waits in ui.events until the update handles it. The same
    // update also eases the pages by one step, which the sliding test has to count. Calling
    // on_ui_event directly avoids both.
    void send(int event_id)
    {
        state.ui.events.add(event_id);
        step();
    }

    // Keeps the order of the page's child list, which the test of the home page compares as a
    // sequence. Children of other types fail the cast and are skipped. The pointers are borrowed
    // from the page.
    std::vector<c_ui_element_button_push_text*> text_buttons(mm_ui_element_composite* page)
    {
        std::vector<c_ui_element_button_push_text*> out;
        for (auto* n = page->children.head(); n; n = n->next)
            if (auto* button = dynamic_cast<c_ui_element_button_push_text*>(n->payload))
                out.push_back(button);
        return out;
    }

    // Members are destroyed in reverse order, so the menu and its data go first and the context
    // they were given goes last.
    mm_unit_context unit;
    std::string user_folder;
    c_app_data app_data;
    c_application_state_menu state;
};

} // namespace

TEST_F(c_application_state_menu_test, ui_events_start_chapters_switch_pages_and_quit)
{
    app_data.save_data.completed_levels = 2;
    step();
    // Chapter events map to level = event - 3 and start at checkpoint 0, so event 10 starts level
    // 7. Events that open a page only move page_target, and events that ask for another state
    // without choosing a chapter leave the saved place alone.
    const struct {
        int event;
        int next_state; // -1: no switch asked
        int level; // the saved current_level afterwards
        int checkpoint;
        float target_x, target_y;
        mm_ui_element* c_application_state_menu::*focus; // null: the highlight stays
    } cases[] = {
        {4, 3, 1, 0, 0, 0, nullptr},
        {10, 3, 7, 0, 0, 0, nullptr},
        {7, 3, 4, 0, 0, 0, nullptr},
        {12, 0, 5, 2, 0, 0, nullptr},
        {1, 2, 5, 2, 0, 0, nullptr},
        {2, -1, 5, 2, 0, 0, nullptr},
        {3, -1, 5, 2, 0, 0, nullptr},
        {13, -1, 5, 2, 0, 0, nullptr},
        {11, -1, 5, 2, 4, 0, nullptr},
        {22, -1, 5, 2, 0, -2, nullptr},
        {24, -1, 5, 2, 0, 2, nullptr},
        {26, -1, 5, 2, 0, 4, nullptr},
        {21, -1, 5, 2, 0, 0, &c_application_state_menu::home_focus_button},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "event " << c.event);
        // The values are put back before each case, since the cases run on the same menu. Level 5
        // and checkpoint 2 differ from the result of each chapter case, so a missing write shows
        // as clearly as an unwanted one.
        app_data.save_data.current_level = 5;
        app_data.save_data.current_checkpoint = 2;
        app_data.change_state = false;
        app_data.next_state_id = -1;
        state.page_target[0] = state.page_target[1] = 0.0f;
        state.on_ui_event(&unit.context, &app_data, c.event);
        EXPECT_EQ(c.next_state >= 0, app_data.change_state);
        EXPECT_EQ(c.next_state, app_data.next_state_id);
        EXPECT_EQ(c.level, app_data.save_data.current_level);
        EXPECT_EQ(c.checkpoint, app_data.save_data.current_checkpoint);
        EXPECT_EQ(c.target_x, state.page_target[0]);
        EXPECT_EQ(c.target_y, state.page_target[1]);
        // Only event 21 has a focus in this table; the rows with null leave the highlight
        // unchecked. The second table below covers the highlight for each page change.
        if (c.focus) {
            EXPECT_EQ(state.*c.focus, state.highlight->target);
        }
    }

    // This table copies the button pointers themselves, while the one above stores pointers to
    // members that are read when a case runs. It must therefore be built after the first step and
    // on the menu that is being tested.
    const struct {
        int event;
        mm_ui_element* focus;
    } focus_cases[] = {
        {11, state.settings_back_button}, {22, state.chapters_back_button}, {24, state.progress_back_button},
        {26, state.reset_cancel_button},  {21, state.home_focus_button},
    };
    for (const auto& c : focus_cases) {
        SCOPED_TRACE(testing::Message() << "focus of event " << c.event);
        state.on_ui_event(&unit.context, &app_data, c.event);
        EXPECT_EQ(c.focus, state.highlight->target);
    }
}

TEST_F(c_application_state_menu_test, continue_prints_the_frame_rate_and_keeps_the_saved_place)
{
    step();
    app_data.save_data.current_level = 4;
    app_data.save_data.current_checkpoint = 3;
    g_frames_per_second = 42;
    // The capture starts after the first update, so the compared text is the output of event 23
    // alone.
    testing::internal::CaptureStdout();
    state.on_ui_event(&unit.context, &app_data, 23);
    EXPECT_EQ("fps: 42\n", testing::internal::GetCapturedStdout());
    EXPECT_TRUE(app_data.change_state);
    EXPECT_EQ(3, app_data.next_state_id);
    EXPECT_EQ(4, app_data.save_data.current_level);
    EXPECT_EQ(3, app_data.save_data.current_checkpoint);
}

TEST_F(c_application_state_menu_test, f2_asks_for_the_editor_before_the_ui_sees_it)
{
    step();
    // A release (0) must not ask for the editor, only the press (1). The release comes first
    // because a request made by the press would stay in app_data and hide the difference.
    state.on_key(&unit.context, &app_data, c_application_state_menu::KEY_EDITOR, 0);
    step();
    EXPECT_FALSE(app_data.change_state);
    state.on_key(&unit.context, &app_data, c_application_state_menu::KEY_EDITOR, 1);
    step();
    EXPECT_TRUE(app_data.change_state);
    EXPECT_EQ(2, app_data.next_state_id);
}

TEST_F(c_application_state_menu_test, back_from_progress_saves_and_reset_keeps_the_installation)
{
    step();
    c_save_data& save = app_data.save_data;
    save.uuid = "0123456789abcdef0123456789abcdef";
    save.install_time = 1234567890123ll;
    save.coins_unspent = 3;
    save.upg_speed_1 = 4;
    save.completed_levels = 5;
    // The save data changed after the page was filled, so the page is refreshed by hand. Speed row
    // 1 now has four white pips, and the check for black ones below proves that the reset
    // repainted them.
    state.refresh_progress(&unit.context, &app_data);
    EXPECT_EQ("<missing>", read_file(user_folder + "data.xml"));

    // Event 27 resets the progress: the coins go from 3 to the starting stock of 10 and upgrades
    // and chapters go to 0, while uuid and install_time survive. The page returns from the
    // question to the progress page at y = 2.
    send(27);
    EXPECT_STREQ("0123456789abcdef0123456789abcdef", save.uuid.data());
    EXPECT_EQ(1234567890123ll, save.install_time);
    EXPECT_EQ(10, save.coins_unspent);
    EXPECT_EQ(0, save.upg_speed_1);
    EXPECT_EQ(0, save.completed_levels);
    EXPECT_EQ(0.0f, state.page_target[0]);
    EXPECT_EQ(2.0f, state.page_target[1]);
    EXPECT_EQ(state.progress_back_button, state.highlight->target);
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(0xff000000u, mm_ui_vertex_color(state.speed_pips[1][j]->quad));
    EXPECT_EQ("<missing>", read_file(user_folder + "data.xml")) << "a reset is not saved by itself";

    // Going back home with event 25 is what writes data.xml. Finding the old uuid in the file
    // shows that the kept identity is also the saved one.
    send(25);
    EXPECT_EQ(0.0f, state.page_target[1]);
    EXPECT_NE(std::string::npos, read_file(user_folder + "data.xml").find("0123456789abcdef0123456789abcdef"));
}

TEST_F(c_application_state_menu_test, the_forward_renderer_is_chosen_below_15_frames_or_when_saved)
{
    // The limit is strict: 14 frames choose the forward renderer and 15 do not. A reading of 0
    // also counts as slow, and the saved choice wins at 60 frames.
    const struct {
        int fps;
        bool saved;
        bool forward;
    } cases[] = {{14, false, true}, {60, false, false}, {60, true, true}, {0, false, true}, {15, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps, saved " << c.saved);
        g_frames_per_second = c.fps;
        app_data.save_data.force_forward_render = c.saved;
        // The global starts as the opposite of the expected result, so the update has to write it
        // in both directions and a case cannot pass on the value left by the one before.
        g_force_forward_render = !c.forward;
        step();
        EXPECT_EQ(c.forward, g_force_forward_render);
    }
}

// Runs the sequencer without a menu and records the tick of each change. The phases go 0 pause, 1
// fade in, 2 hold, 3 fade out, then back to 0 for the next entry.
TEST(c_application_state_menu, credits_fade_in_hold_fade_out_and_pause)
{
    c_application_state_menu::credits_state credits;
    const int entries = 3;
    std::vector<int> shown_at, full_at, fade_out_at, gone_at;
    int alpha = 0;
    for (int tick = 1; tick <= 2000; ++tick) {
        // The phase is read before the step, so a change shows as a pair of old and new phase
        // within one tick.
        const int phase = credits.phase;
        const c_application_state_menu::credits_step step = c_application_state_menu::step_credits(&credits, entries);
        if (step.show_index >= 0) {
            EXPECT_EQ(int(shown_at.size()), step.show_index);
            shown_at.push_back(tick);
        }
        // A negative alpha means that this tick sets none, so the last value given is kept for the
        // checks.
        if (step.alpha >= 0)
            alpha = step.alpha;
        if (phase == 1 && credits.phase == 2)
            full_at.push_back(tick);
        if (phase == 2 && credits.phase == 3)
            fade_out_at.push_back(tick);
        // An entry has to reach alpha 0 exactly when it goes; otherwise a faint rest of the text
        // would stay through the pause.
        if (phase == 3 && credits.phase == 0) {
            EXPECT_EQ(0, alpha);
            gone_at.push_back(tick);
        }
    }
    // The first entry shows at tick 30, is full at 156, starts to fade at 276 and is gone at 339,
    // and the second shows at 399. At that pace the third is full at 894, so 2000 ticks also prove
    // that it stays.
    ASSERT_EQ(3u, shown_at.size());
    EXPECT_EQ(30, shown_at[0]);
    EXPECT_EQ(126, full_at[0] - shown_at[0]);
    EXPECT_EQ(120, fade_out_at[0] - full_at[0]);
    EXPECT_EQ(63, gone_at[0] - fade_out_at[0]);
    EXPECT_EQ(60, shown_at[1] - gone_at[0]);
    // The last entry fades in and stays.
    EXPECT_EQ(2u, fade_out_at.size());
    EXPECT_EQ(3u, full_at.size());
    EXPECT_EQ(2, credits.phase);
    EXPECT_EQ(2, credits.index);
    EXPECT_EQ(255, alpha);

    // With no entries nothing may be shown at tick 30, where the first one would appear. The timer
    // is put at 10000 instead, so the sequencer does not ask again on each tick.
    c_application_state_menu::credits_state none;
    for (int tick = 0; tick < 30; ++tick)
        EXPECT_EQ(-1, c_application_state_menu::step_credits(&none, 0).show_index);
    EXPECT_EQ(10000, none.timer);
}

TEST(c_application_state_menu, the_focus_moves_to_the_best_button_in_the_direction)
{
    mm_ui_element a, b, c, current;
    // The two sets of coordinates serve different checks: y from the UI root tells whether the
    // button is inside the window, between -1 and 1, and the local pair gives its distance and
    // direction from the current focus.
    struct place {
        mm_ui_element* element;
        float y; // from the UI root
        float local_x, local_y; // from the pages
    };
    // The limits are tested from both sides: a distance of 2.0 is refused and 1.99 taken. In
    // "above the window" the nearer button a loses to b only because its y of 1.01 is outside.
    const struct {
        const char* name;
        std::vector<place> places;
        float x, y;
        mm_ui_element* expected;
    } cases[] = {
        {"nearer wins", {{&a, 0, 0.8f, 0}, {&b, 0, 0.4f, 0}}, 1, 0, &b},
        {"a tie keeps the first", {{&a, 0, 0.4f, 0.1f}, {&b, 0, 0.4f, -0.1f}}, 1, 0, &a},
        {"d of 2 is too far", {{&a, 0, 2.0f, 0}}, 1, 0, nullptr},
        {"just under 2 counts", {{&a, 0, 1.99f, 0}}, 1, 0, &a},
        {"above the window", {{&a, 1.01f, 0.4f, 0}, {&b, 0, 0.9f, 0}}, 1, 0, &b},
        {"below the window", {{&a, -1.01f, 0.4f, 0}}, 1, 0, nullptr},
        {"the current target never", {{&current, 0, 0.4f, 0}, {&c, 0, 1.0f, 0}}, 1, 0, &c},
        {"behind scores below 0", {{&a, 0, -0.4f, 0}}, 1, 0, nullptr},
        {"too far aside", {{&a, 0, 0.4f, 0.6f}}, 1, 0, nullptr},
        {"down", {{&a, 0, 0, 0.5f}, {&b, 0, 0, -0.5f}}, 0, -1, &b},
        {"no direction looks right", {{&a, 0, -0.5f, 0}, {&b, 0, 0.5f, 0}}, 0, 0, &b},
        {"a stick length does not matter", {{&a, 0, 0, 0.5f}}, 0, 0.3f, &a},
        {"on the spot counts as right", {{&a, 0, 0, 0}}, 1, 0, &a},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The array owns its entries, hence the new for each one. The elements are locals that the
        // entries merely point to, so they must not be deleted along with them.
        mm_owning_paged_array<mm_ui_button_position> buttons;
        for (const place& p : c.places)
            buttons.add(new mm_ui_button_position{p.element, p.local_x, p.y, p.local_x, p.local_y});
        const int best = c_application_state_menu::pick_focus(buttons, &current, 0.0f, 0.0f, c.x, c.y);
        // A negative result means that no button fits. It is tested before the cast, since -1 as
        // uint32_t would index far past the end.
        EXPECT_EQ(c.expected, best < 0 ? nullptr : buttons[uint32_t(best)]->element);
    }
}

TEST_F(c_application_state_menu_test, the_first_pad_press_only_shows_the_highlight)
{
    // One completed chapter brings the chapters and progress buttons onto the home page, without
    // which a move to the right would have no target.
    app_data.save_data.completed_levels = 1;
    step();
    ASSERT_FALSE(state.highlight->visible);
    state.on_gamepad_button(&unit.context, &app_data, 0, 1);
    EXPECT_FALSE(g_gamepad_used) << "only the action button wakes the pad";

    state.on_gamepad_button(&unit.context, &app_data, 4, 1);
    EXPECT_TRUE(g_gamepad_used);
    EXPECT_TRUE(state.highlight->visible);
    // The press that woke the pad must not also click, so its release queues nothing and the latch
    // is clear again. Only the next full press and release counts as a click.
    state.on_gamepad_button(&unit.context, &app_data, 4, 0);
    EXPECT_EQ(0u, state.ui.events.count()) << "the waking release is swallowed";
    EXPECT_FALSE(g_pad_a_latch);

    state.on_gamepad_button(&unit.context, &app_data, 4, 1);
    state.on_gamepad_button(&unit.context, &app_data, 4, 0);
    // No update runs in between, so the click is still in the queue. The count is asserted first
    // because count - 1 on an empty queue would wrap around.
    ASSERT_LE(1u, state.ui.events.count());
    EXPECT_EQ(23, state.ui.events[state.ui.events.count() - 1]) << "resume clicked";

    // The highlight is read straight after the call without a step, so a focus move has to take
    // effect in the handler itself and not in the next update.
    state.on_gamepad_button(&unit.context, &app_data, 2, 1);
    EXPECT_EQ(0.8f, state.highlight->x) << "right to progress";
    state.on_gamepad_button(&unit.context, &app_data, 0, 1);
    state.on_gamepad_button(&unit.context, &app_data, 0, 0);
    EXPECT_EQ(0.0f, state.highlight->x) << "left back to resume";
    EXPECT_EQ(state.home_focus_button, state.highlight->target);
}

TEST_F(c_application_state_menu_test, one_push_of_the_stick_moves_the_focus_once)
{
    app_data.save_data.completed_levels = 1;
    step();
    mm_gamepad_state pad = {};
    pad.present = true;
    pad.axis_count = 2;
    // Each call hands over a whole pad reading, the way a poll would. The handler sees positions,
    // not pushes, and has to find the start of a push by itself through the latch.
    auto stick = [&](float x, float y) {
        pad.axes[0] = x;
        pad.axes[1] = y;
        state.on_gamepad(&unit.context, &app_data, &pad);
    };
    stick(0.4f, 0.0f);
    EXPECT_FALSE(g_gamepad_used) << "a touch under the push length";
    stick(1.0f, 0.0f);
    EXPECT_TRUE(g_gamepad_used);
    EXPECT_TRUE(state.highlight->visible);
    EXPECT_EQ(state.home_focus_button, state.highlight->target) << "waking does not move";
    // The push that woke the pad still holds the latch, so the stick has to return to the centre
    // before a push can move the focus.
    stick(0.0f, 0.0f);
    stick(1.0f, 0.0f);
    EXPECT_EQ(0.8f, state.highlight->x);
    // After the move the latch is held. At 0.4 the stick has not returned far enough, so the full
    // push to the left is ignored and the focus stays at 0.8. At 0.3 the latch opens and the same
    // push moves it back to 0.
    stick(1.0f, 0.0f);
    stick(0.4f, 0.0f); // still out of the centre
    stick(-1.0f, 0.0f);
    EXPECT_EQ(0.8f, state.highlight->x) << "held: no second move";
    stick(0.3f, 0.0f);
    stick(-1.0f, 0.0f);
    EXPECT_EQ(0.0f, state.highlight->x);

    pad.axis_count = 1;
    stick(0.0f, 0.0f);
    // From x = 0 a push to the right would reach the progress button at 0.8, as it did above, so
    // staying at 0 shows that the reading was ignored.
    stick(1.0f, 0.0f);
    EXPECT_EQ(0.0f, state.highlight->x) << "a pad with one axis has no stick";
}

TEST_F(c_application_state_menu_test, the_pages_ease_a_tenth_of_the_way_each_step)
{
    step();
    // Sending the event already makes the first easing step: a tenth of the way from 0 to -2 is
    // -0.2.
    send(22);
    EXPECT_NEAR(-0.2f, state.pages->y, 1e-6f);
    // Twenty more steps make 21 in all. The distance left is 2 * 0.9^21 = 0.219, still over 0.2,
    // and the 22nd step brings it to 0.197.
    for (int i = 1; i < 21; ++i)
        step();
    EXPECT_GT(std::fabs(state.pages->y + 2.0f), 0.2f);
    step();
    EXPECT_LT(std::fabs(state.pages->y + 2.0f), 0.2f);
    EXPECT_EQ(0.0f, state.pages->x);
    // The corner buttons sit 0.2 in from the window's sides.
    EXPECT_FLOAT_EQ(0.2f - unit.context.aspect, state.settings_button->x);
    EXPECT_FLOAT_EQ(unit.context.aspect - 0.2f, state.quit_button->x);
    EXPECT_EQ(0.8f, state.quit_button->y);
}

// Clicks at the pixels of the controls. A second click on the chapters
// button while the chapter page slides in would land on the back arrow
// arriving there: presses wait for the pages to arrive. Clicks queued while
// a chapter is starting change neither the chapter nor the page.
TEST_F(c_application_state_menu_test, the_chapter_page_takes_each_click_once)
{
    app_data.save_data.completed_levels = 7;
    step();
    // The click helper divides by ui.width and ui.height, so the UI must be fitted to the window
    // before the first click.
    state.ui.fit(&unit.context);
    // Turns a UI position into a pixel. The UI has its origin in the middle with y up, pixels
    // start at the top left with y down, hence the different signs. With a UI of 8/3 by 2, the
    // point (-0.8, -0.5) becomes pixel (64, 180).
    auto click = [&](float x, float y) {
        const int px = int(std::lround(float(WINDOW_WIDTH) * (x / state.ui.width + 0.5f)));
        const int py = int(std::lround(float(WINDOW_HEIGHT) * (0.5f - y / state.ui.height)));
        state.on_mouse_button(&unit.context, &app_data, 0, 1, px, py);
        state.on_mouse_button(&unit.context, &app_data, 0, 0, px, py);
    };
    const float chapters_x = -0.8f, chapters_y = -0.5f; // also the chapter page's back arrow

    click(chapters_x, chapters_y);
    // After 25 steps 2 * 0.9^25 = 0.14 of the way is left, so the page is close to its place but
    // still sliding when the second click comes. The assertion keeps the test honest if the easing
    // speed changes.
    for (int i = 0; i < 25; ++i)
        step();
    ASSERT_GT(std::fabs(state.pages->y + 2.0f), 0.1f) << "still sliding";
    click(chapters_x, chapters_y);
    // Forty more steps leave about 0.002, so the pages count as arrived and the clicks that follow
    // are accepted.
    for (int i = 0; i < 40; ++i)
        step();
    EXPECT_EQ(-2.0f, state.page_target[1]) << "the chapter page stays";
    EXPECT_FALSE(app_data.change_state);

    // The three clicks come without an update between them, so the single step below faces them
    // all. The first one decides: level 5 stays, and neither the back arrow nor chapter 6 has an
    // effect.
    click(0.0f, 0.0f); // chapter 5
    click(chapters_x, chapters_y);
    click(0.8f, 0.25f); // chapter 6
    step();
    EXPECT_TRUE(app_data.change_state);
    EXPECT_EQ(3, app_data.next_state_id);
    EXPECT_EQ(5, app_data.save_data.current_level);
    EXPECT_EQ(-2.0f, state.page_target[1]);
}

TEST_F(c_application_state_menu_test, thunder_claps_at_tick_900_then_within_1800_to_3599)
{
    mm_srand(7);
    // This makes 899 silent steps; the clap belongs to the 900th. The new delay is only checked
    // against its range here, since other code in an update may draw random numbers too.
    for (int tick = 1; tick < 900; ++tick)
        step();
    EXPECT_EQ(0, state.scene.lights.flash_countdown);
    step();
    EXPECT_EQ(10, state.scene.lights.flash_countdown);
    EXPECT_GE(state.thunder_timer, 1800);
    EXPECT_LE(state.thunder_timer, 3599);

    mm_srand(7);
    // The delay is drawn first and the sound second, both from one random stream, so swapping the
    // two draws would change both results. The remainder 0 to 1799 plus 1800 gives 1800 to 3599.
    const int expected_timer = mm_rand() % 1800 + 1800;
    const int expected_sound = mm_rand() % 4;
    int timer = 2;
    EXPECT_EQ(-1, c_application_state_menu::step_thunder(&timer));
    EXPECT_EQ(1, timer);
    // The same seed is set again because the expected values above used up the first two numbers
    // of the stream.
    mm_srand(7);
    EXPECT_EQ(expected_sound, c_application_state_menu::step_thunder(&timer));
    EXPECT_EQ(expected_timer, timer);
    int fired_after = 0;
    while (c_application_state_menu::step_thunder(&timer) < 0)
        ++fired_after;
    // The clap comes on the call that uses up the timer, so a delay of 1800 gives 1799 silent
    // calls before it.
    EXPECT_EQ(expected_timer - 1, fired_after);
}

TEST_F(c_application_state_menu_test, progress_shows_the_next_price_and_a_white_pip_per_level)
{
    step();
    // Levels 0 to 3 cost 3, 5, 7 and 10. A price of 0 means that there is nothing to buy, which
    // holds at the top level 4 and also for stored levels outside the range, such as 7 and -1.
    const struct {
        int32_t level;
        int price; // 0: no price shown
    } cases[] = {{0, 3}, {1, 5}, {2, 7}, {3, 10}, {4, 0}, {7, 0}, {-1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        EXPECT_EQ(c.price, c_application_state_menu::upgrade_price(c.level));
        // The speed and sneak rows get different indices, so a mix-up of rows or of the two groups
        // fails the checks.
        app_data.save_data.upg_speed_2 = c.level;
        app_data.save_data.upg_sneak_0 = c.level;
        state.refresh_progress(&unit.context, &app_data);
        // The label is checked by its number of characters: 10 takes two, the smaller prices one,
        // and a missing price leaves it empty.
        const int digits = c.price >= 10 ? 2 : c.price > 0 ? 1 : 0;
        EXPECT_EQ(digits, state.speed_price_labels[2]->char_count);
        EXPECT_EQ(digits, state.sneak_price_labels[0]->char_count);
        EXPECT_EQ(1, state.speed_price_labels[0]->char_count) << "other rows keep their price";
        for (int j = 0; j < 4; ++j)
            for (uint32_t v = 0; v < 4; ++v) {
                // The comparison copes with odd levels by itself: -1 leaves all four pips black
                // and 7 turns all four white. Each of the four corners is checked, as a pip could
                // be only partly recoloured.
                const uint32_t expected = j < c.level ? 0xffffffffu : 0xff000000u;
                EXPECT_EQ(expected, mm_ui_vertex_color(state.speed_pips[2][j]->quad, v));
                EXPECT_EQ(expected, mm_ui_vertex_color(state.sneak_pips[0][j]->quad, v));
            }
        EXPECT_EQ(c.level, app_data.save_data.upg_speed_2) << "an odd stored level is kept";
    }
}

TEST_F(c_application_state_menu_test, buying_spends_coins_until_the_price_is_out_of_reach)
{
    step();
    c_save_data& save = app_data.save_data;
    save.coins_unspent = 10;
    // From 10 coins the first level costs 3 and leaves 7, the second costs 5 and leaves 2. The
    // third costs 7, so both the level and the coins must stay as they are.
    const struct {
        int event;
        int32_t level;
        int coins;
    } steps[] = {{29, 1, 7}, {29, 2, 2}, {29, 2, 2}};
    for (const auto& s : steps) {
        send(s.event);
        EXPECT_EQ(s.level, save.upg_speed_1);
        EXPECT_EQ(s.coins, save.coins_unspent);
    }
    EXPECT_EQ(1, state.coins_label->char_count);
    EXPECT_EQ(0, save.upg_speed_0 + save.upg_speed_2 + save.upg_sneak_0 + save.upg_sneak_1 + save.upg_sneak_2);

    // With 100 coins each price is within reach, so a refusal can come only from the level: 4 is
    // the top, 7 and -1 are out of range. None of them may be corrected or charged.
    save.coins_unspent = 100;
    save.upg_sneak_2 = 4;
    send(33);
    save.upg_sneak_0 = 7;
    send(31);
    save.upg_sneak_1 = -1;
    send(32);
    EXPECT_EQ(100, save.coins_unspent);
    EXPECT_EQ(4, save.upg_sneak_2);
    EXPECT_EQ(7, save.upg_sneak_0);
    EXPECT_EQ(-1, save.upg_sneak_1);
    EXPECT_EQ("<missing>", read_file(user_folder + "data.xml")) << "buying is not saved by itself";
}

TEST_F(c_application_state_menu_test, chapters_open_one_by_one_with_the_completed_count)
{
    const int cases[] = {0, 1, 3, 6};
    for (int completed : cases) {
        SCOPED_TRACE(testing::Message() << "completed " << completed);
        // Each case enters a fresh menu, because the number of completed chapters has to be known
        // when its pages are built. It shares the context with the fixture's menu, so it is exited
        // before the next case.
        c_application_state_menu menu;
        app_data.save_data.completed_levels = completed;
        menu.enter(&unit.context, &app_data);
        menu.update(&unit.context, &app_data);
        for (int n = 0; n < 7; ++n) {
            const c_ui_element_button_push_text* button = menu.chapter_buttons[n];
            // n counts from 0, so chapter n + 1 opens after n completed ones: with 3 completed,
            // chapters 1 to 4 are open. The first one is open even in an empty save.
            const bool open = n == 0 || completed >= n;
            EXPECT_EQ(open, button->enabled) << "chapter " << n + 1;
            // A locked chapter is disabled and drawn in a dimmer colour but remains available, so
            // the two flags must not be treated as one.
            EXPECT_TRUE(button->available);
            EXPECT_EQ(open ? 0xffffffffu : 0xc4b4b4b4u, button->label.slots[0].color) << "chapter " << n + 1;
            EXPECT_EQ(4 + n, button->click_event);
        }
        menu.exit(&unit.context, &app_data);
    }
}

TEST_F(c_application_state_menu_test, a_new_install_sees_only_play)
{
    // Either a completed chapter or a checkpoint above 0 counts as having played, so the third
    // case shows all three buttons with no chapter completed. The expected events are in the order
    // of the page's children.
    const struct {
        int completed;
        int checkpoint;
        std::vector<int> events;
    } cases[] = {{0, 0, {23}}, {1, 0, {22, 23, 24}}, {0, 2, {22, 23, 24}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "completed " << c.completed << ", checkpoint " << c.checkpoint);
        c_application_state_menu menu;
        app_data.save_data.completed_levels = c.completed;
        app_data.save_data.current_checkpoint = c.checkpoint;
        menu.enter(&unit.context, &app_data);
        menu.update(&unit.context, &app_data);
        std::vector<int> events;
        for (c_ui_element_button_push_text* button : text_buttons(menu.page_home)) {
            events.push_back(button->click_event);
            // The button with event 23 has to be the first focus in both layouts, whether it
            // stands alone or between the two others.
            if (button->click_event == 23) {
                EXPECT_EQ(button, menu.home_focus_button);
            }
        }
        EXPECT_EQ(c.events, events);
        EXPECT_EQ(menu.home_focus_button, menu.highlight->target);
        menu.exit(&unit.context, &app_data);
    }
}

TEST_F(c_application_state_menu_test, flipping_full_screen_twice_writes_graphics_xml_twice)
{
    step();
    const std::string file = user_folder + "graphics.xml";
    ASSERT_NE("<missing>", read_file(file)) << "the first update writes the settings";
    // The starting mode is read from the context instead of assumed, so the test holds for either
    // default. The second flip has to come back to it.
    const bool start = unit.context.graphics_settings.fullscreen;
    for (int flip = 1; flip <= 2; ++flip) {
        SCOPED_TRACE(testing::Message() << "flip " << flip);
        // The old file is removed before the event, so whatever is read afterwards was written by
        // this flip.
        remove(file.c_str());
        send(34);
        const bool now = flip == 1 ? !start : start;
        EXPECT_EQ(now, unit.context.graphics_settings.fullscreen);
        EXPECT_NE(std::string::npos, read_file(file).find(now ? "fullscreen=\"true\"" : "fullscreen=\"false\""));
        EXPECT_EQ(now ? &state.material_fullscreen : &state.material_windowed, state.fullscreen_button->quad.material);
    }

    remove(file.c_str());
    // The fixture starts with aniso off, so the first event turns it on and saves it, and the
    // second turns it off. The button's material has to follow each time.
    send(35);
    EXPECT_TRUE(aniso);
    EXPECT_EQ(&state.material_texture_aniso, state.aniso_button->quad.material);
    EXPECT_NE(std::string::npos, read_file(file).find("aniso=\"true\""));
    send(35);
    EXPECT_FALSE(aniso);
    EXPECT_EQ(&state.material_texture_linear, state.aniso_button->quad.material);
}

TEST_F(c_application_state_menu_test, the_credits_hold_41_entries_from_created_by_to_created_by)
{
    // The lists are ready after enter, without an update. Both counts are asserted because titles
    // and names are read by the same index below.
    ASSERT_EQ(41u, state.credit_titles.count());
    ASSERT_EQ(41u, state.credit_names.count());
    EXPECT_STREQ("Created by", state.credit_titles[0].data());
    EXPECT_STREQ("Created by", state.credit_titles[40].data());
    EXPECT_STREQ(state.credit_names[0].data(), state.credit_names[40].data());
    EXPECT_STREQ("LOC_CREDIT_WRITER", state.credit_titles[5].data()) << "a missing key shows as itself";
    int thanks = 0;
    for (uint32_t i = 0; i < 41; ++i) {
        const bool thank = std::string(state.credit_titles[i].data()) == "Special thanks";
        thanks += thank;
        // Entries 21 to 39 carry the thanks title, which makes 19. Adding an entry before them
        // moves this range as well as the index of the last entry.
        EXPECT_EQ(thank, i >= 21 && i < 40) << "entry " << i;
        EXPECT_NE(0u, state.credit_names[i].length()) << "entry " << i;
    }
    EXPECT_EQ(19, thanks);
}

namespace {

// The three fog channels differ, so a swapped channel shows in the clear colour. The marker's z of
// 40 is far from the camera's expected -16, which shows that the depth is not taken from it.
const char* const backdrop_level = R"(<?xml version="1.0" encoding="UTF-8"?>
<scene>
  <lights>
    <directional light_intensity="0.8" ambient_intensity="0.3" fog_intensity="0.5">
      <light_color x="1" y="1" z="1"/><ambient_color x="0.1" y="0.1" z="0.1"/><fog_color x="0.8" y="0.4" z="0.2"/>
    </directional>
  </lights>
  <positions>
    <positions>
      <position name="camera"><position x="3" y="2" z="40" 00="1" 11="1" 22="1"/></position>
    </positions>
  </positions>
</scene>
)";

// The menu's visit against the world's harness: the recording sound engine
// and the backdrop level in the content folder.
class c_application_state_menu_world_test : public c_world_test {
protected:
    // The content a test needs must be written before this call. What enter prints is kept in
    // printed, because a missing marker is reported there. There is no matching TearDown, so each
    // test exits the menu itself.
    void enter()
    {
        testing::internal::CaptureStdout();
        state.enter(context(), &app_data);
        printed = testing::internal::GetCapturedStdout();
    }

    c_app_data app_data;
    c_application_state_menu state;
    std::string printed;
};

} // namespace

TEST_F(c_application_state_menu_world_test, the_camera_stands_at_the_backdrop_marker_16_units_back)
{
    mm_unit_context::write_content("mnu/scene.xml", backdrop_level);
    enter();
    EXPECT_EQ(3.0f, state.camera.position.x);
    EXPECT_EQ(2.0f, state.camera.position.y);
    EXPECT_EQ(-16.0f, state.camera.position.z);
    EXPECT_EQ(14.0f, state.camera.near);
    EXPECT_EQ(1.0f, state.camera.fov);
    EXPECT_EQ(std::string::npos, printed.find("unable to find position"));
    // The clear colour is the fog colour times the fog intensity times a quarter: 0.8 * 0.5 * 0.25
    // = 0.1 for red, then 0.05 and 0.025.
    EXPECT_FLOAT_EQ(0.8f * 0.5f * 0.25f, state.clear_color[0]);
    EXPECT_FLOAT_EQ(0.4f * 0.5f * 0.25f, state.clear_color[1]);
    EXPECT_FLOAT_EQ(0.2f * 0.5f * 0.25f, state.clear_color[2]);
    EXPECT_EQ(1.0f, state.clear_color[3]);
    state.exit(context(), &app_data);
}

TEST_F(c_application_state_menu_world_test, without_a_marker_the_camera_stays_at_the_origin)
{
    // No backdrop is written here, so the lookup fails with a message and x and y fall back to 0.
    // The depth of -16 is the same as with a marker.
    enter();
    EXPECT_NE(std::string::npos, printed.find("c_scene_position : unable to find position \"camera\"\n"));
    EXPECT_EQ(0.0f, state.camera.position.x);
    EXPECT_EQ(0.0f, state.camera.position.y);
    EXPECT_EQ(-16.0f, state.camera.position.z);
    state.exit(context(), &app_data);
}

TEST_F(c_application_state_menu_world_test, the_music_loops_from_enter_and_stops_at_exit)
{
    // The recording engine has to be in place before enter, which is where the music starts.
    use_fake_sound_engine();
    enter();
    // The scene's sound bank starts its own loops; the music is one play.
    const fake_sound_state* music = nullptr;
    for (const std::string& call : sound_log.take()) {
        if (call.find("play data/rom/audio/music/") != 0)
            continue;
        ASSERT_EQ(nullptr, music) << "the music starts once";
        EXPECT_EQ(0u, call.find("play data/rom/audio/music/jh_music.wav looped=1 paused=0 -> ")) << call;
        // The log line ends in the number of the sound, counted from 1, so sound number 1 is
        // sounds[0]. The range is asserted before it is used as an index.
        const size_t number = size_t(std::stoi(call.substr(call.rfind(' ') + 1)));
        ASSERT_LE(number, sound_log.sounds.size());
        music = &sound_log.sounds[number - 1];
    }
    ASSERT_NE(nullptr, music);
    EXPECT_FALSE(music->stopped);

    state.exit(context(), &app_data);
    // The record belongs to the sound engine and not to the menu, so it can still be read after
    // exit: the music must be stopped and released, and the menu must have dropped its own pointer
    // to it.
    EXPECT_TRUE(music->stopped);
    EXPECT_FALSE(music->alive);
    EXPECT_EQ(nullptr, state.music.instance.sound);
}

// The leak check of the sanitizer run holds the earlier renderer to account.
TEST_F(c_application_state_menu_world_test, entering_again_deletes_the_earlier_renderer)
{
    enter();
    state.exit(context(), &app_data);
    enter();
    // The second visit must have a renderer again after a full enter and exit. No expectation here
    // looks at the first one, so a forgotten renderer shows only when a leak checker runs.
    ASSERT_NE(nullptr, state.renderer);
    state.exit(context(), &app_data);
}

// The language choice: the flag grid, the event rule, and clicks and cursor
// moves from window pixels.
#include "game/states/c_application_state_lang.h"

#include "game/ui/c_ui_element_button_push_image.h"
#include "tests/engine/files/mm_temp_folder_fixture.h"
#include "tests/engine/ui/mm_ui_widget_fixture.h"
#include "engine/app/mm_application_base.h"
#include "engine/core/mm_globals.h"
#include "engine/gpu/mm_texture.h"

#include "platform/system/mm_clock.h"
#include "platform/system/mm_user_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

const uint32_t WINDOW_WIDTH = 1280;
const uint32_t WINDOW_HEIGHT = 720;

// Records the cursor moves that reach the UI root's children.
struct move_probe : mm_ui_element {
    // Stores the arguments just as they arrive, so a test sees the result of the conversion from
    // window pixels.
    bool on_mouse_move(mm_context* context, mm_paged_array<int>* events, float x, float y, float dx,
                       float dy) override
    {
        moves.push_back({x, y, dx, dy});
        return false;
    }
    // The field order has to match the braces in on_mouse_move: all four are floats, so a
    // reordering would compile and record swapped values.
    struct move {
        float x, y, dx, dy;
    };
    std::vector<move> moves;
};

// Time for fake_clock; it stands still until a test adds to it, which makes the number of
// milliseconds in a pass exact.
uint32_t g_now_ms = 0;

uint32_t fake_clock()
{
    return g_now_ms;
}

// The application base around one language state, for its fixed steps.
struct lang_app : mm_application_base<c_app_data> {
    state_type* create_first_state(mm_context*) override { return new c_application_state_lang; }
    // No following state is needed, because the test's loop ends as soon as a change of state is
    // asked for.
    state_type* create_next_state() override { return nullptr; }
};

class c_application_state_lang_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The trailing slash is needed: the tests append data.xml straight to this string.
        user_folder = unit.folder.path() + "/user/";
        mm_user_folder_set_override(user_folder.c_str());
        mm_context& context = unit.context;
        // The sizes have to be in the context before the UI is fitted to it below, since pixel_of
        // relies on the resulting UI width and height.
        context.window_width = context.framebuffer_width = WINDOW_WIDTH;
        context.window_height = context.framebuffer_height = WINDOW_HEIGHT;
        context.aspect = float(WINDOW_WIDTH) / float(WINDOW_HEIGHT);
        app_data.save_data.lang = 2;
        app_data.save_data.is_lang_set = false;
        app_data.change_state = false;
        app_data.next_state_id = 0;
        state.enter(&unit.context, &app_data);
        state.ui.fit(&unit.context);
    }
    void TearDown() override
    {
        // The folder override, the text direction and the clock source outlive the fixture object,
        // so they are put back here for the tests that follow, even when an assertion ended a test
        // early.
        mm_user_folder_set_override(nullptr);
        right_to_left = false;
        mm_clock_set_source(nullptr);
    }

    // The window pixel (y downwards) of a point of the UI fitted to the window.
    std::pair<int, int> pixel_of(float x, float y) const
    {
        // Maps the UI's centre to the middle of the window and flips y. The UI is 2 units high and
        // about 3.56 wide here, so (0.3, -0.6) becomes pixel (748, 576).
        return {int(std::lround(float(WINDOW_WIDTH) * (x / state.ui.width + 0.5f))),
                int(std::lround(float(WINDOW_HEIGHT) * (0.5f - y / state.ui.height)))};
    }

    // Members are destroyed in reverse order, so the state goes before the context it was entered
    // with.
    mm_unit_context unit;
    std::string user_folder;
    c_app_data app_data;
    c_application_state_lang state;
};

// The whole file, or "<missing>".
std::string read_file(const std::string& path) { return mm_temp_folder::read(path); }

} // namespace

// Events 1 to 13 stand for languages 0 to 12, so the language is the event minus one. The cases
// take both ends of that range, two values inside it, and 0, 14 and -1 outside it, which must
// leave everything as it was.
TEST_F(c_application_state_lang_test, a_flag_event_chooses_its_language_and_asks_for_the_menu)
{
    const struct {
        int event;
        int lang; // -1: nothing changes
        bool right_to_left;
    } cases[] = {
        {1, 0, true}, {2, 1, false}, {3, 2, false}, {13, 12, false}, {0, -1, true}, {14, -1, true}, {-1, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "event " << c.event);
        // The starting values 7 and 5 differ from every language and state id a choice in the
        // table can set, so an untouched field can be told from a written one.
        app_data.save_data.lang = 7;
        app_data.save_data.is_lang_set = false;
        app_data.change_state = false;
        app_data.next_state_id = 5;
        right_to_left = true;
        // Each case must see only a file it caused itself. The result is ignored because there may
        // be no file to remove.
        remove((user_folder + "data.xml").c_str());
        state.on_ui_event(&unit.context, &app_data, c.event);
        const bool chosen = c.lang >= 0;
        EXPECT_EQ(chosen ? c.lang : 7, app_data.save_data.lang);
        EXPECT_EQ(chosen, app_data.save_data.is_lang_set);
        EXPECT_EQ(chosen, app_data.change_state);
        EXPECT_EQ(chosen ? 1 : 5, app_data.next_state_id);
        EXPECT_EQ(c.right_to_left, right_to_left);
        // The choice is on disk at once, not first at the exit.
        const std::string saved = read_file(user_folder + "data.xml");
        if (chosen) {
            // The search text spans both attributes, so they have to stand side by side in this
            // order in the saved file.
            EXPECT_NE(std::string::npos, saved.find(" lang=\"" + std::to_string(c.lang) + "\" is_lang_set=\"true\" "))
                << saved;
        } else {
            EXPECT_EQ("<missing>", saved);
        }
    }
}

TEST_F(c_application_state_lang_test, flags_stand_on_the_grid_with_english_alone_on_top)
{
    ASSERT_NE(nullptr, state.panel);
    EXPECT_EQ(1u, state.ui.children.count());
    EXPECT_EQ(13u, state.panel->children.count());
    EXPECT_EQ(2.0f, state.panel->width);
    EXPECT_EQ(2.0f, state.panel->height);

    // Two flags in the same place would collapse into one entry, so a final size of 13 proves that
    // all the places differ.
    std::set<std::pair<float, float>> places;
    for (int i = 0; i < c_application_state_lang::LANGUAGE_COUNT; ++i) {
        SCOPED_TRACE(testing::Message() << "language " << i);
        const c_ui_element_button_push_image* button = state.flag_buttons[i];
        ASSERT_NE(nullptr, button);
        // The offset of one matches the event rule: language 2 posts event 3. It also keeps event
        // 0 free for the press.
        EXPECT_EQ(i + 1, button->click_event);
        EXPECT_FLOAT_EQ(0.4f, button->width);
        EXPECT_FLOAT_EQ(0.2f, button->height);
        // The button points at the material held in the state rather than at a copy, so the two
        // share one texture and program.
        EXPECT_EQ(&state.flag_materials[i], button->quad.material);
        const mm_texture* texture = state.flag_materials[i].texture;
        ASSERT_NE(nullptr, texture);
        // Only the texture's root and file name are checked; no pixels have to be loaded for this
        // test.
        EXPECT_EQ(mm_file_system::ROOT_CONTENT, texture->root);
        EXPECT_STREQ(c_application_state_lang::flag_files[i], texture->file_name.data());
        EXPECT_EQ(state.program, state.flag_materials[i].program_color_texture);
        places.insert({button->x, button->y});
    }
    EXPECT_EQ(13u, places.size());
    EXPECT_FLOAT_EQ(-0.9f, state.flag_buttons[2]->x);
    EXPECT_FLOAT_EQ(0.6f, state.flag_buttons[2]->y);
    // Languages 1 and 12 share the row at y -0.6 with centres 0.6 apart; at a flag width of 0.4
    // that leaves a gap of 0.2.
    EXPECT_FLOAT_EQ(0.3f, state.flag_buttons[12]->x);
    EXPECT_FLOAT_EQ(-0.6f, state.flag_buttons[12]->y);
    // Its neighbours keep their cells.
    EXPECT_FLOAT_EQ(-0.3f, state.flag_buttons[1]->x);
    EXPECT_FLOAT_EQ(-0.6f, state.flag_buttons[1]->y);
    EXPECT_FLOAT_EQ(-0.9f, state.flag_buttons[8]->x);
    EXPECT_FLOAT_EQ(0.2f, state.flag_buttons[8]->y);
}

TEST_F(c_application_state_lang_test, a_left_click_on_the_english_flag_chooses_english_at_the_next_update)
{
    const std::pair<int, int> english = pixel_of(-0.9f, 0.6f);
    // -0.9 / 3.5556 + 0.5 = 0.246875 of 1280 gives 316, and 0.5 - 0.6 / 2 = 0.2 of 720 gives 144.
    EXPECT_EQ(316, english.first);
    EXPECT_EQ(144, english.second);

    // Keys, characters and the other buttons reach no flag.
    state.on_key(&unit.context, &app_data, 'E', 1);
    state.on_char(&unit.context, &app_data, 'e');
    state.on_mouse_button(&unit.context, &app_data, 1, 1, english.first, english.second);
    state.on_mouse_button(&unit.context, &app_data, 1, 0, english.first, english.second);
    EXPECT_EQ(0u, state.ui.events.count());

    // The argument after the button is 1 for a press and 0 for a release; the click takes both
    // over the same flag.
    state.on_mouse_button(&unit.context, &app_data, 0, 1, english.first, english.second);
    state.on_mouse_button(&unit.context, &app_data, 0, 0, english.first, english.second);
    // The press posts the button's press event, 0, which no state handles.
    ASSERT_EQ(2u, state.ui.events.count());
    EXPECT_EQ(0, state.ui.events[0]);
    EXPECT_EQ(3, state.ui.events[1]);
    // The mouse calls only queue events. Nothing is chosen until update hands the queue on.
    EXPECT_FALSE(app_data.change_state);

    // Set to true beforehand so that the reset to false by a left-to-right language shows.
    right_to_left = true;
    state.update(&unit.context, &app_data);
    EXPECT_EQ(0u, state.ui.events.count());
    EXPECT_EQ(2, app_data.save_data.lang);
    // The fixture already starts with language 2, so this flag and the request for state 1 are
    // what show that a choice was made.
    EXPECT_TRUE(app_data.save_data.is_lang_set);
    EXPECT_EQ(1, app_data.next_state_id);
    EXPECT_TRUE(app_data.change_state);
    EXPECT_FALSE(right_to_left);
}

TEST_F(c_application_state_lang_test, a_click_in_the_turkish_cell_chooses_turkish)
{
    const std::pair<int, int> turkish = pixel_of(0.3f, -0.6f);
    state.on_mouse_button(&unit.context, &app_data, 0, 1, turkish.first, turkish.second);
    state.on_mouse_button(&unit.context, &app_data, 0, 0, turkish.first, turkish.second);
    state.update(&unit.context, &app_data);
    // Language 12 differs from the starting value 2, so this check alone shows that the click went
    // through.
    EXPECT_EQ(12, app_data.save_data.lang);
}

TEST_F(c_application_state_lang_test, cursor_moves_reach_the_ui_in_units_with_y_kept_downwards)
{
    move_probe* probe = new move_probe;
    state.ui.add_child(probe);
    // The first two numbers are the movement and the last two the cursor position, all in window
    // pixels.
    state.on_mouse_move(&unit.context, &app_data, 36, -72, 0, 960, 180);
    ASSERT_EQ(1u, probe->moves.size());
    const float ui_width = 2.0f * 1280.0f / 720.0f;
    // 960 / 1280 - 0.5 = 0.25 of the UI width. For y, 180 / 720 - 0.5 = -0.25 of a height of 2
    // gives -0.5, without a flip.
    EXPECT_FLOAT_EQ(0.25f * ui_width, probe->moves[0].x);
    EXPECT_FLOAT_EQ(-0.5f, probe->moves[0].y); // the top quarter comes out below the centre
    // Both movements are divided by the window height, also the one along x: 36 / 720 = 0.05 and
    // -72 / 720 = -0.1.
    EXPECT_FLOAT_EQ(36.0f / 720.0f, probe->moves[0].dx);
    EXPECT_FLOAT_EQ(-0.1f, probe->moves[0].dy);

    // A window without a size gives nothing to measure against.
    unit.context.window_width = 0;
    state.on_mouse_move(&unit.context, &app_data, 1, 1, 0, 10, 10);
    // Still the one move from before: the second call returned without passing anything on.
    EXPECT_EQ(1u, probe->moves.size());
}

// Hundreds of frames a second leave most passes without a step: a click
// delivered in one of them still chooses the flag at a later step.
TEST_F(c_application_state_lang_test, a_click_between_steps_chooses_the_flag_at_hundreds_of_frames_a_second)
{
    g_now_ms = 5000;
    // The fake source is installed before the update clock is restarted, so the steps are measured
    // from 5000 and not from real time.
    mm_clock_set_source(fake_clock);
    lang_app app;
    c_application_state_lang* lang = new c_application_state_lang;
    // The application owns the state from here on; the raw pointer is kept only to deliver the
    // clicks.
    app.current_state.reset(lang);
    lang->enter(&unit.context, &app.app_data);
    lang->ui.fit(&unit.context);
    app.restart_update_clock();

    // pixel_of measures with the fixture's own state, which holds for this one too because both
    // were fitted to the same context.
    const std::pair<int, int> turkish = pixel_of(0.3f, -0.6f);
    const int pass_ms = 2;
    int passes = 0;
    // The limit of 50 passes, 100 ms of fake time, ends the loop if the click is lost.
    for (; passes < 50 && !app.app_data.change_state; ++passes) {
        // By now three passes have moved the clock to 5006. The events have to stay queued through
        // any following pass that makes no step.
        if (passes == 3) {
            lang->on_mouse_button(&unit.context, &app.app_data, 0, 1, turkish.first, turkish.second);
            lang->on_mouse_button(&unit.context, &app.app_data, 0, 0, turkish.first, turkish.second);
        }
        g_now_ms += pass_ms;
        app.update(&unit.context);
    }
    EXPECT_TRUE(app.app_data.change_state);
    // The count includes the pass that took the choice, so at 2 ms each it has to come by the
    // tenth pass, 20 ms after the start.
    EXPECT_LE(passes * pass_ms, 20) << "taken at the first step after the click";
    EXPECT_EQ(12, app.app_data.save_data.lang);
    EXPECT_TRUE(app.app_data.save_data.is_lang_set);
}

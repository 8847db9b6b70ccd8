// The game state's HUD: its UI events, the title card's fades, the bottom
// notice, the toolbar, the tutorial panel and what a frame shows of them.
#include "tests/game/states/game/c_application_state_game_fixture.h"

#include "game/app/c_game_globals.h"
#include "game/play/c_scene_ui_button_chat.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/ui/c_ui_element_button_push_image.h"
#include "game/ui/c_ui_element_button_toggle_image.h"
#include "game/ui/c_ui_element_objective.h"
#include "game/world/characters/c_scene_character_object.h"
#include "tests/engine/audio/fake_sound_engine_fixture.h"
#include "tests/engine/gpu/mm_gpu_fixture.h"
#include "engine/gpu/mm_quad.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/math/mm_geometry_local.h"
#include "engine/gpu/mm_material_basic_color_texture.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_graphic.h"
#include "engine/ui/mm_ui_element_text.h"
#include "game/render/c_renderer_base.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The GPU tests' BMP writer.
struct test_bmp : mm_gpu_test {
    using mm_gpu_test::bmp_file;
};

// Written as they appear in the log after the folder. plays_of looks for these texts in the
// recorded calls.
const char* const PAUSE_CUE = "audio/hud/jh_hud_pause.wav";
const char* const ARROW_SOUND = "audio/hud/jh_hud_dialogue_arrow.wav";

// Packs the four bytes with red lowest and alpha highest, so opaque black reads 0xff000000 and a
// shift by 24 gives the alpha. Vertex i must exist; nothing is checked here.
uint32_t vertex_color(mm_vertex_array& vertices, uint32_t i)
{
    const unsigned char* rgba = mm_vertex_attribute(vertices, i, MM_ATTRIBUTE_COLOR);
    return uint32_t(rgba[0]) | uint32_t(rgba[1]) << 8 | uint32_t(rgba[2]) << 16 | uint32_t(rgba[3]) << 24;
}

// Enters the state with a recording sound engine and gives the tests three ways to look at the
// HUD: which panels are visible, which colours its vertices carry, and what the window's pixels
// show.
class c_application_state_game_hud_test : public c_application_state_game_fixture {
protected:
    void SetUp() override
    {
        c_application_state_game_fixture::SetUp();
        if (!window)
            GTEST_SKIP() << "no GL context";
        // The engine the context started with (none, in tests) makes way for
        // one that records what plays.
        mm_sound_device& device = context()->sound_device;
        // The old engine is let go before its pointer is overwritten, as nothing else here would
        // drop it afterwards.
        if (device.engine)
            device.engine->drop();
        device.engine = fake_sound_engine_create(&sound_log);
    }

    // Enters the base game state itself, with no chapter's or test level's content, so tests add
    // the characters and bubbles they need.
    void enter_bare(bool gamepad = false)
    {
        // Set on every entry, so that a value from an earlier test does not carry over, and before
        // enter, where the toolbar's gamepad hints are made.
        g_gamepad_used = gamepad;
        enter(new c_application_state_game);
        // Throws away the calls made during enter, so the first plays_of counts only what the test
        // itself caused.
        sound_log.take();
    }

    // Empties the whole log on each call: it counts the plays since the last look, and plays of
    // other files in that time are lost with it.
    int plays_of(const char* path)
    {
        // "play <folder>/<path> looped=..."
        const std::string wanted = std::string(path) + " ";
        int plays = 0;
        // Only calls that begin with "play " count, and the path must be followed by a space, so a
        // longer file name that merely starts the same does not match.
        for (const std::string& call : sound_log.take())
            plays += call.compare(0, 5, "play ") == 0 && call.find(wanted) != std::string::npos ? 1 : 0;
        return plays;
    }

    // Returned in a fixed order, HUD, info, dialogue, pause. Tests compare the whole list with a
    // single panel, which also checks that the other three are hidden.
    std::vector<mm_ui_element_composite*> shown_panels() const
    {
        std::vector<mm_ui_element_composite*> shown;
        for (mm_ui_element_composite* panel :
             {state->panel_hud, state->panel_info, state->panel_dialogue, state->panel_pause})
            if (panel->visible)
                shown.push_back(panel);
        return shown;
    }

    // The title backdrop's packed colour; the title text's glyph alpha (-1
    // without glyphs).
    uint32_t backdrop_color() const { return vertex_color(state->title_backdrop->quad.buffer->vertices, 0); }
    int text_alpha() const
    {
        // Looks at the first vertex of the first slot and takes it to stand for the whole text.
        const mm_render_text::slot& slot = state->title_text->text.slots[0];
        if (!slot.batch.buffer || slot.batch.buffer->vertices.count() == 0)
            return -1;
        return int(vertex_color(slot.batch.buffer->vertices, 0) >> 24);
    }


    // A frame of the HUD alone over a cleared window: no scene, no title card.
    void render_over(float r, float g, float b)
    {
        // One frame of the renderer first: it leaves the window's own frame
        // buffer bound only once it has drawn.
        if (state->renderer)
            render();
        // Without a renderer the next render draws no scene behind the HUD. The pointer is cleared
        // because the state goes on being used, and a later call then skips the extra frame above
        // and deletes null, which does nothing.
        delete state->renderer;
        state->renderer = nullptr;
        state->title_backdrop->visible = false;
        state->title_text->visible = false;
        // Only sets the colour; the clearing happens within render. Call this again for each
        // frame, as it is also what keeps the title card hidden.
        glClearColor(r, g, b, 1.0f);
        render();
    }

    // A left click, as the window gives it, at the window pixel over the
    // centre of a UI element that sits directly in a panel.
    void click_on(const mm_ui_element* element)
    {
        // The size must have been set by a drawn frame before this is used, because both lines
        // below divide by it.
        const mm_ui& ui = state->ui;
        // The UI's origin is the window's middle: x = 0 gives 0.5 of the width, and an x of a
        // quarter of the UI's width gives 0.75. In y the sign turns, as the UI counts upwards and
        // window pixels count down.
        const int x = int(lroundf((element->x / ui.width + 0.5f) * float(WINDOW_WIDTH)));
        const int y = int(lroundf((0.5f - element->y / ui.height) * float(WINDOW_HEIGHT)));
        // Button 0 pressed, then released on the same pixel. Both are sent so that a control gets
        // a complete click whichever of the two it acts on.
        state->on_mouse_button(context(), &app_data, 0, 1, x, y);
        state->on_mouse_button(context(), &app_data, 0, 0, x, y);
    }

    fake_sound_log sound_log; // outlives the engine the context drops
};

} // namespace

TEST_F(c_application_state_game_hud_test, the_hud_events_reach_the_character_the_panels_and_the_application)
{
    enter_bare();
    // Marks that differ from the values the events write, which are 1 for the state and 0 for the
    // checkpoint, so an untouched value can be told from a changed one.
    app_data.next_state_id = 3;
    app_data.save_data.current_checkpoint = 4;

    // Without a current character the toolbar's events change nothing.
    for (int event = 1; event <= 4; ++event)
        state->on_ui_event(context(), &app_data, event);
    EXPECT_EQ(0, plays_of(PAUSE_CUE));
    EXPECT_EQ(std::vector<mm_ui_element_composite*>{state->panel_hud}, shown_panels());

    // The rows run one after another on the same state: 18 opens the pause panel, 15 goes back to
    // the HUD, 16 asks for a change but keeps the state id, and 17 asks for one with id 1. The
    // checkpoint is already 0 from event 16 when 17 comes.
    const struct {
        int event;
        mm_ui_element_composite* c_application_state_game::*shown;
        bool change_state;
        int32_t next_state_id;
        int32_t checkpoint;
    } rows[] = {
        {18, &c_application_state_game::panel_pause, false, 3, 4},
        {15, &c_application_state_game::panel_hud, false, 3, 4},
        {16, &c_application_state_game::panel_hud, true, 3, 0},
        {17, &c_application_state_game::panel_hud, true, 1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.event);
        // Cleared for each row, since event 16 sets it and nothing in this test would take it
        // back.
        app_data.change_state = false;
        state->on_ui_event(context(), &app_data, row.event);
        EXPECT_EQ(std::vector<mm_ui_element_composite*>{(*state).*row.shown}, shown_panels());
        EXPECT_EQ(row.change_state, app_data.change_state);
        EXPECT_EQ(row.next_state_id, app_data.next_state_id);
        EXPECT_EQ(row.checkpoint, app_data.save_data.current_checkpoint);
        // One cue for each event. The count starts afresh in every row because plays_of emptied
        // the log in the one before.
        EXPECT_EQ(1, plays_of(PAUSE_CUE));
    }

    // The tutorial's continue button gives the chapter its logic back.
    state->show_tutorial(context(), &state->material_walk, &state->material_run, "Walk");
    EXPECT_EQ(std::vector<mm_ui_element_composite*>{state->panel_info}, shown_panels());
    // The level's logic stands still while the info panel is up, and event 7 has to start it again
    // as well as bring the HUD back.
    EXPECT_FALSE(state->level_running);
    // Of the two materials given, the first is the one shown at once.
    EXPECT_EQ(&state->material_walk, state->info_picture->quad.material);
    state->on_ui_event(context(), &app_data, 7);
    EXPECT_EQ(std::vector<mm_ui_element_composite*>{state->panel_hud}, shown_panels());
    EXPECT_TRUE(state->level_running);
    EXPECT_EQ(0, plays_of(PAUSE_CUE));
}

// Escape before the first step: the title card stands still behind the
// pause menu, whose buttons still answer; resumed, the young card keeps its
// wait for the HUD and the world.
TEST_F(c_application_state_game_hud_test, the_pause_menu_opened_at_the_chapters_start_answers_its_buttons)
{
    const int ESCAPE = 256;
    // The button is a pointer to a member because every row enters a new state. The actual button
    // is looked up in that state just before the click.
    const struct {
        c_ui_element_button_push_image* c_application_state_game::*button;
        bool change_state;
        int32_t next_state_id;
    } rows[] = {
        {&c_application_state_game::button_resume, false, 3},
        {&c_application_state_game::button_restart, true, 3},
        {&c_application_state_game::button_menu, true, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.next_state_id);
        SCOPED_TRACE(row.change_state);
        // A new state for each button, since a click on restart or menu leaves the change of state
        // asked for and the pause panel open.
        enter_bare();
        app_data.change_state = false;
        app_data.next_state_id = 3;
        state->on_key(context(), &app_data, ESCAPE, 1);
        state->on_key(context(), &app_data, ESCAPE, 0);
        // Longer than the 200 ticks the card is checked against below. If the card counted on
        // behind the menu, title_ticks would no longer be 0 here.
        step(300);
        render(); // the UI root takes its size from the drawn frame
        ASSERT_EQ(std::vector<mm_ui_element_composite*>{state->panel_pause}, shown_panels());
        EXPECT_EQ(0, state->title_ticks);

        click_on((*state).*row.button);
        step();
        // Resume shows the HUD; the other two leave the chapter.
        EXPECT_EQ(row.change_state, state->panel_pause->visible);
        EXPECT_EQ(row.change_state, app_data.change_state);
        EXPECT_EQ(row.next_state_id, app_data.next_state_id);
        // Counted from the log that enter_bare emptied, so this covers the whole round: Escape and
        // the click together give one cue.
        EXPECT_EQ(1, plays_of(PAUSE_CUE));

        if (!row.change_state) {
            // The card is young again and takes no click: not even the
            // HUD's own pause button.
            EXPECT_LT(state->title_ticks, 200);
            // The click goes to the pause button, where success would be plain to see: a card that
            // let it through would leave the pause panel shown.
            click_on(state->button_pause);
            step();
            EXPECT_EQ(std::vector<mm_ui_element_composite*>{state->panel_hud}, shown_panels());
        }
        leave();
    }
}

TEST_F(c_application_state_game_hud_test, run_and_walk_set_the_current_characters_pace)
{
    enter_bare();
    // The bare state has no characters, so one is made by hand on a node of its own and set as
    // current, which the two events need.
    c_scene_path_node* node = state->scene.paths.add_node(0.0f, 0.0f, 0.0f);
    c_scene_character_object* brask = state->scene.characters.create(node);
    state->current_character = brask;
    // Event 1 selects running and event 2 walking. The two flags are always each other's opposite
    // here, so both are checked after each event.
    state->on_ui_event(context(), &app_data, 1);
    EXPECT_TRUE(brask->run_selected);
    EXPECT_FALSE(brask->walking_pace);
    state->on_ui_event(context(), &app_data, 2);
    EXPECT_FALSE(brask->run_selected);
    EXPECT_TRUE(brask->walking_pace);
}

TEST_F(c_application_state_game_hud_test, the_title_card_fades_its_backdrop_then_its_text_in_both_timings)
{
    enter_bare();
    // Without glyphs text_alpha gives -1 and every row's text check would fail for a reason that
    // has nothing to do with fading.
    ASSERT_NE(-1, text_alpha()) << "the title font gives the text glyphs";
    // Each fade takes 200 ticks. In the normal timing the backdrop goes from tick 100 to 300 and
    // the text from 400 to 600; in the long one the text goes from 200 to 400 and the backdrop
    // from 600 to 800. Halfway, 100 of 200 ticks are left: 255 * 0.5 is 127.5, cut to 127.
    const struct {
        bool long_card;
        int ticks;
        bool backdrop_shown;
        uint32_t backdrop_alpha;
        int text_alpha;
        bool showing;
    } rows[] = {
        {false, 100, true, 255, 255, true},  {false, 101, true, 253, 255, true}, {false, 200, true, 127, 255, true},
        {false, 299, true, 1, 255, true},    {false, 300, false, 0, 255, true},  {false, 400, false, 0, 255, true},
        {false, 401, false, 0, 253, true},   {false, 599, false, 0, 1, true},    {false, 600, false, 0, 0, false},
        {true, 200, true, 255, 255, true},   {true, 201, true, 255, 253, true},  {true, 399, true, 255, 1, true},
        {true, 400, true, 255, 0, true},     {true, 600, true, 255, 0, true},    {true, 601, true, 253, 0, true},
        {true, 700, true, 127, 0, true},     {true, 799, true, 1, 0, true},      {true, 800, false, 0, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE((row.long_card ? "long " : "normal ") + std::to_string(row.ticks));
        // All that the step depends on is set anew, so a row does not rest on the one before. This
        // matters after a row that ended the card.
        state->title_long = row.long_card;
        state->title_showing = true;
        state->title_backdrop->visible = true;
        state->title_text->visible = true;
        // One less than the tick wanted, because the step counts up first and then works out the
        // colours for the new tick.
        state->title_ticks = row.ticks - 1;
        state->step_title_card(context());
        EXPECT_EQ(row.ticks, state->title_ticks);
        EXPECT_EQ(row.backdrop_shown, state->title_backdrop->visible);
        if (row.backdrop_shown) {
            // The backdrop is black, so its packed colour is nothing but the alpha in the top
            // byte. It is not read once hidden.
            EXPECT_EQ(row.backdrop_alpha << 24, backdrop_color());
        }
        if (row.showing) {
            EXPECT_EQ(row.text_alpha, text_alpha());
        }
        EXPECT_EQ(row.showing, state->title_showing);
        EXPECT_EQ(row.showing, state->title_text->visible);
    }
    // Over, the card stays over.
    state->step_title_card(context());
    // The last row ended at 800 with the card no longer showing, so another step must not count
    // any further.
    EXPECT_EQ(800, state->title_ticks);
}

TEST_F(c_application_state_game_hud_test, the_bottom_notice_slides_in_stays_its_time_and_slides_out_with_one_arrow)
{
    enter_bare();
    // The notice at rest: no ticks left and its place at -1.8, one unit below where it stands when
    // fully in.
    EXPECT_EQ(0, state->notice_ticks);
    EXPECT_FLOAT_EQ(-1.8f, state->notice->y);
    state->show_message(context(), &state->material_coincollect, "+1 ( 1 / 20 )");
    EXPECT_EQ(150, state->notice_ticks);
    EXPECT_EQ(&state->material_coincollect, state->notice_icon->quad.material);

    int arrows = 0;
    // Goes 32 steps past the 150 of the notice's time, which is what the way out takes.
    for (int i = 1; i <= 182; ++i) {
        state->step_notice(context());
        // Added up step by step, since each look empties the log. A second arrow at any point,
        // also on the way out, would show in the final count.
        arrows += plays_of(ARROW_SOUND);
        if (i == 31) {
            // The alpha moves by 8 a step: 31 * 8 = 248. Step 32 would make 256 and is held at
            // 255, and the place has then reached -0.8.
            EXPECT_EQ(248, state->notice_alpha);
        }
        if (i == 32 || i == 150) {
            EXPECT_EQ(255, state->notice_alpha) << i;
            EXPECT_FLOAT_EQ(-0.8f, state->notice->y) << i;
        }
        if (i == 32) {
            EXPECT_EQ(1, arrows) << "on the step it is fully in";
        }
        if (i == 181) {
            // On the way out, 31 steps after step 150: 255 - 31 * 8 = 7. The next step would go
            // below zero and is held at 0.
            EXPECT_EQ(7, state->notice_alpha);
        }
    }
    EXPECT_EQ(0, state->notice_alpha);
    EXPECT_FLOAT_EQ(-1.8f, state->notice->y);
    EXPECT_EQ(1, arrows);

    // Hidden with the HUD panel, the notice waits.
    state->show_message(context(), &state->material_checkpoint, "Checkpoint");
    state->show_panel(state->panel_pause);
    state->step_notice(context());
    // All 150 ticks must still be there after a step with the HUD panel hidden, so a message shown
    // just before a pause is not lost.
    EXPECT_EQ(150, state->notice_ticks);
}

TEST_F(c_application_state_game_hud_test, a_second_message_restarts_the_notice_with_its_own_text_and_box)
{
    enter_bare();
    state->show_message(context(), &state->material_coincollect, "+1 ( 1 / 20 )");
    // Forty steps put the first message fully in and well into its time, so the 150 seen later can
    // only come from a restart.
    for (int i = 0; i < 40; ++i)
        state->step_notice(context());
    // Copied before the second message, which lays out the same text object again.
    const float short_width = state->notice_text->text.width;
    state->show_message(context(), &state->material_checkpoint, "A much longer notice than before");
    EXPECT_EQ(150, state->notice_ticks);
    EXPECT_EQ(&state->material_checkpoint, state->notice_icon->quad.material);
    // The new text has exactly 32 characters, so neither leftovers of the first message nor a cut
    // would pass.
    EXPECT_EQ(32, state->notice_text->char_count);
    EXPECT_GT(state->notice_text->text.width, short_width);
    // The black box behind is the text's width plus 0.02 across.
    mm_vertex_array& box = state->notice_box->quad.buffer->vertices;
    // Start values beyond any vertex, so the first one replaces both. With no vertices the width
    // would be hugely negative and the check below would fail.
    float left = 1e9f, right = -1e9f;
    for (uint32_t i = 0; i < box.count(); ++i) {
        left = std::min(left, mm_vertex_get_vec3(box, i, MM_ATTRIBUTE_POSITION).x);
        right = std::max(right, mm_vertex_get_vec3(box, i, MM_ATTRIBUTE_POSITION).x);
    }
    EXPECT_NEAR(state->notice_text->text.width + 0.02f, right - left, 1e-5f);
    // Opaque black in the packed form: alpha 255 on top and the three colours 0.
    EXPECT_EQ(0xff000000u, vertex_color(box, 0));
}

TEST_F(c_application_state_game_hud_test, the_toolbar_centres_the_shown_buttons_with_their_gamepad_hints_above)
{
    // The pad must be in use at enter, as the hints are expected beside the buttons from then on.
    enter_bare(true);
    ASSERT_EQ(3u, state->hud_slots.count());
    // Shown buttons stand 0.2 apart around 0: three at -0.2, 0 and 0.2, two at -0.1 and 0.1, one
    // at 0. A hidden button takes up no room, and the 0 in its column is only a filler that is not
    // compared.
    const struct {
        bool run, torch, cycle;
        float run_x, torch_x, cycle_x;
    } rows[] = {
        {true, true, true, -0.2f, 0.0f, 0.2f},
        {true, false, true, -0.1f, 0.0f, 0.1f},
        {false, true, true, 0.0f, -0.1f, 0.1f},
        {false, false, true, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.run) + std::to_string(row.torch) + std::to_string(row.cycle));
        state->toggle_run->visible = row.run;
        state->toggle_torch->visible = row.torch;
        state->button_cycle->visible = row.cycle;
        // Called by hand after the visible flags are changed, and without a step in between that
        // could set those flags from the state of the game.
        state->layout_toolbar();
        // In the order of hud_slots, run, torch, next character, so one index serves for both.
        const float xs[3] = {row.run_x, row.torch_x, row.cycle_x};
        for (uint32_t i = 0; i < 3; ++i) {
            const c_application_state_game::hud_slot& slot = state->hud_slots[i];
            if (!slot.button->visible)
                continue;
            EXPECT_NEAR(xs[i], slot.button->x, 1e-6f) << i;
            EXPECT_FLOAT_EQ(-0.9f, slot.button->y) << i;
        }
        // The torch and the next character show the pad's X and Y above them.
        for (uint32_t i = 1; i < 3; ++i) {
            const c_application_state_game::hud_slot& slot = state->hud_slots[i];
            ASSERT_NE(nullptr, slot.companion) << i;
            // The hint follows its button also when that is hidden; otherwise it would be left
            // hanging over an empty place.
            EXPECT_EQ(slot.button->visible, slot.companion->visible) << i;
            if (slot.button->visible) {
                EXPECT_EQ(slot.button->x, slot.companion->x) << i;
                EXPECT_FLOAT_EQ(-0.7f, slot.companion->y) << i;
            }
        }
    }
    // The run button has no hint of its own, which is why the loop above begins at 1.
    EXPECT_EQ(nullptr, state->hud_slots[0].companion);
}

TEST_F(c_application_state_game_hud_test, the_title_card_starts_black_and_the_pause_menu_dims_the_frame_to_a_third)
{
    enter_bare();
    render();
    const std::vector<uint8_t> title = read_frame(WINDOW_WIDTH, WINDOW_HEIGHT);
    // Black at title tick 0 around the title's lines, which sit at the centre.
    for (int dy : {-120, 120}) {
        // Three bytes for each pixel, row after row, so a pixel begins at (row * width + column) *
        // 3. The two places looked at are 120 pixels above and below the middle.
        const size_t at = (size_t(WINDOW_HEIGHT / 2 + dy) * WINDOW_WIDTH + WINDOW_WIDTH / 2) * 3;
        EXPECT_EQ(0, title[at] + title[at + 1] + title[at + 2]) << dy;
    }

    // A corner far from every button and label.
    const size_t corner = (size_t(WINDOW_HEIGHT - 40) * WINDOW_WIDTH + WINDOW_WIDTH - 40) * 3;
    render_over(1.0f, 1.0f, 1.0f);
    // White first, to show that nothing of the HUD covers this corner. The darker value after the
    // pause event then comes from the pause menu.
    EXPECT_EQ(255, read_frame(WINDOW_WIDTH, WINDOW_HEIGHT)[corner]);
    state->on_ui_event(context(), &app_data, 18);
    // The same white is drawn again under the pause panel. A third of 255 is 85, and 3 either way
    // allows for rounding in the blend.
    render_over(1.0f, 1.0f, 1.0f);
    const std::vector<uint8_t> paused = read_frame(WINDOW_WIDTH, WINDOW_HEIGHT);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(85, paused[corner + size_t(c)], 3) << c;
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(c_application_state_game_hud_test, the_in_world_buttons_are_drawn_while_playing_and_not_while_paused)
{
    enter_bare();
    // A chat icon of a colour nothing else on screen has.
    const std::string magenta = std::string("\xff\x00\xff", 3);
    // The length is given because the bytes are zeros, at which a plain literal would end. Two
    // pixels make 6 bytes, and the 2 zeros bring the row to 8.
    const std::string row = magenta + magenta + std::string("\0\0", 2); // padded to 4 bytes
    write_level("test_icons/magenta.bmp", test_bmp::bmp_file(2, 2, 24, row + row));
    mm_material_basic_color_texture* chat = state->scene_ui.resources.material(c_scene_ui_resources::ICON_CHAT);
    // Changes the shared chat icon material, so every button made with it takes the new colour.
    // The picture is only asked for here; load_queued has to run before a frame can show it.
    chat->texture = context()->get_texture(mm_file_system::ROOT_CONTENT, mm_string("test_icons/magenta.bmp"));
    load_queued();

    state->camera.position = {0.0f, 2.0f, -7.0f};
    c_scene_ui_element_multibox* bubble = state->scene_ui.add_multibox(context(), {0.0f, 0.0f, 0.0f});
    bubble->button_bar.add_button(new c_scene_ui_button_chat(context(), chat));
    // Time for the bubble to fade in. Updating the in-world UI by itself leaves the rest of the
    // state unticked.
    for (int i = 0; i < 40; ++i)
        state->scene_ui.update(context(), state->camera.position, false, 0);
    load_queued();

    auto magenta_pixels = [this]() {
        int count = 0;
        const std::vector<uint8_t> frame = read_frame(WINDOW_WIDTH, WINDOW_HEIGHT);
        // Walks over whole pixels. Adding 2 to i, and not taking 2 from the size, keeps an empty
        // frame from wrapping the unsigned number.
        for (size_t i = 0; i + 2 < frame.size(); i += 3)
            count += frame[i] > 200 && frame[i + 1] < 60 && frame[i + 2] > 200 ? 1 : 0;
        return count;
    };
    render_over(0.0f, 0.0f, 0.0f);
    // This has to hold first, as the zero expected in the pause would also come from a button that
    // is never drawn.
    EXPECT_GT(magenta_pixels(), 0) << "playing";
    state->on_ui_event(context(), &app_data, 18);
    render_over(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(0, magenta_pixels()) << "paused";
}

// A second objective draws its own text in its box, exactly as it draws when
// it is the first.
TEST_F(c_application_state_game_hud_test, a_new_objective_draws_its_own_text_not_the_last_ones)
{
    const mm_string first = "Go";
    const mm_string second = "Speak to Tobel by the crane";
    // The label's box on screen, in window pixels (rows from the bottom).
    auto frame_of_label = [this](std::vector<uint8_t>* pixels, int* x0, int* x1, int* y0, int* y1) {
        render_over(0.0f, 0.0f, 0.0f);
        *pixels = read_frame(WINDOW_WIDTH, WINDOW_HEIGHT);
        const c_ui_element_objective& o = *state->objective;
        // The x axis runs from -aspect to aspect and y from -1 to 1, so only x is divided by it.
        // An x of 0 lands in the middle column and an x equal to aspect at the right edge.
        const float aspect = context()->aspect;
        const float cx = o.x + o.label_offset.x;
        const float cy = o.y + o.label_offset.y;
        // The box is the text's width plus 0.02, shared out over both sides. The height is taken
        // in full on each side, so the area looked at is taller than one line.
        const float half_width = (o.label.width + 0.02f) / 2.0f;
        const float half_height = o.label.height;
        auto column = [&](float x) { return int((x / aspect + 1.0f) * 0.5f * float(WINDOW_WIDTH)); };
        auto row = [&](float y) { return int((y + 1.0f) * 0.5f * float(WINDOW_HEIGHT)); };
        *x0 = std::max(0, column(cx - half_width));
        *x1 = std::min(WINDOW_WIDTH - 1, column(cx + half_width));
        *y0 = std::max(0, row(cy - half_height));
        *y1 = std::min(WINDOW_HEIGHT - 1, row(cy + half_height));
    };
    const mm_vec3 goal = {0.0f, 0.0f, 0.0f};

    enter_bare();
    state->show_objective(context(), goal, first);
    step();
    std::vector<uint8_t> shown_first;
    int x0, x1, y0, y1;
    // Drawn although its pixels are not compared: the first text has then really been on screen
    // when the second one replaces it.
    frame_of_label(&shown_first, &x0, &x1, &y0, &y1);
    state->show_objective(context(), goal, second);
    step();
    std::vector<uint8_t> after;
    // Writes over the box as well, so from here on x0 to y1 belong to the longer text.
    frame_of_label(&after, &x0, &x1, &y0, &y1);
    // A new entry for the comparison, so that the second text is drawn there by a state which
    // never held the first one.
    leave();

    enter_bare();
    state->show_objective(context(), goal, second);
    step();
    state->objective->pulse_count = 1;
    // This entry, too, gets two steps before its frame, as the first one did.
    step();
    std::vector<uint8_t> alone;
    int ax0, ax1, ay0, ay1;
    frame_of_label(&alone, &ax0, &ax1, &ay0, &ay1);
    // The pixels are compared place for place, so both boxes must be the same. If the label had
    // moved, every glyph would count as different.
    ASSERT_EQ(std::vector<int>({x0, x1, y0, y1}), std::vector<int>({ax0, ax1, ay0, ay1}));
    ASSERT_GT(x1 - x0, 100) << "the longer text's box";

    // Counts colour channels and not pixels, each with a slack of 8 steps out of 255.
    int differing = 0;
    int lit = 0;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const size_t at = (size_t(y) * WINDOW_WIDTH + size_t(x)) * 3;
            lit += alone[at] > 128 ? 1 : 0;
            for (int c = 0; c < 3; ++c)
                differing += std::abs(int(after[at + size_t(c)]) - int(alone[at + size_t(c)])) > 8 ? 1 : 0;
        }
    }
    // Two empty boxes would agree as well, so there must be some bright pixels before the zero
    // below means anything.
    EXPECT_GT(lit, 100) << "the text's glyphs are drawn";
    EXPECT_EQ(0, differing) << "the label shows the new text";
}

// A refusal in the current character's bubble, with its own bar shown, a
// door's bar behind the words and the objective's marker on them: every
// pixel of the words shows as the words alone draw it.
TEST_F(c_application_state_game_hud_test, no_button_or_objective_marker_covers_a_characters_status)
{
    enter_bare();
    // The buttons and the marker in a colour the words never have.
    const std::string magenta = std::string("\xff\x00\xff", 3);
    const std::string row = magenta + magenta + std::string("\0\0", 2); // padded to 4 bytes
    write_level("test_icons/magenta.bmp", test_bmp::bmp_file(2, 2, 24, row + row));
    // One texture for both the chat icon and the objective's marker, so a single colour test finds
    // whatever could cover the words.
    mm_texture* magenta_texture =
        context()->get_texture(mm_file_system::ROOT_CONTENT, mm_string("test_icons/magenta.bmp"));
    mm_material_basic_color_texture* chat = state->scene_ui.resources.material(c_scene_ui_resources::ICON_CHAT);
    chat->texture = magenta_texture;
    state->material_dropper.texture = magenta_texture;
    load_queued();

    state->camera.position = {0.0f, 3.5f, -17.0f};
    c_scene_ui_element_multibox* own = state->scene_ui.add_multibox(context(), {0.0f, 0.0f, 0.0f});
    own->button_bar.add_button(new c_scene_ui_button_chat(context(), chat));
    // A door's bar one unit higher: its row of buttons at the words' height.
    c_scene_ui_element_multibox* door = state->scene_ui.add_multibox(context(), {0.0f, 1.0f, 0.0f});
    // Five buttons make a row wide enough to reach behind much of the line of words.
    for (int i = 0; i < 5; ++i)
        door->button_bar.add_button(new c_scene_ui_button_chat(context(), chat));
    for (int i = 0; i < 40; ++i) {
        own->set_position(0.0f, 0.0f, 0.0f); // as a character does every tick
        if (i == 0)
            own->status.set_text(context(),
                                 app_data.local_table.get_text("LOC_INSTRUCTION_GAME_ALL_CHARACTERS_MUST_BE_NEAR"));
        state->scene_ui.update(context(), state->camera.position, false, 0);
    }
    // All three must be fully in. A bar that is still faint could lie over the words without
    // darkening them enough to be counted.
    ASSERT_EQ(255, own->button_bar.box.alpha);
    ASSERT_EQ(255, door->button_bar.box.alpha);
    ASSERT_EQ(255, own->status.box.alpha);
    // Half the box's height above the status's position, which is the middle of the words, so the
    // marker is aimed right at them.
    const float words_y = own->status.transform.position.y + own->status.box.height * 0.5f;
    EXPECT_GE(own->status.transform.position.y, own->button_bar.transform.position.y + 1.2f)
        << "the words stand above their own shown bar";
    state->show_objective(context(), {0.0f, words_y, 0.0f}, mm_string("Go"));
    // Places the marker directly and not through step, so that nothing else in the state is ticked
    // between the fade-in and the frame.
    state->objective->update_position(context(), state->camera);
    load_queued();

    render_over(0.0f, 0.0f, 0.0f);
    const std::vector<uint8_t> frame = read_frame(WINDOW_WIDTH, WINDOW_HEIGHT);
    // Hides everything but the words for the second frame. The camera and the words do not change,
    // so the two frames can be compared pixel by pixel.
    own->button_bar.box.alpha = 0;
    door->button_bar.box.alpha = 0;
    state->objective->active = false;
    render_over(0.0f, 0.0f, 0.0f);
    const std::vector<uint8_t> words = read_frame(WINDOW_WIDTH, WINDOW_HEIGHT);

    int word_pixels = 0;
    int covered = 0;
    int magenta_pixels = 0;
    for (size_t i = 0; i + 2 < frame.size(); i += 3) {
        magenta_pixels += frame[i] > 200 && frame[i + 1] < 60 && frame[i + 2] > 200 ? 1 : 0;
        // Takes only pixels that are nearly white in the frame of words alone. The soft edges of
        // the glyphs are left out, because they take on the colour of whatever is behind them.
        if (words[i] < 230 || words[i + 1] < 230 || words[i + 2] < 230)
            continue;
        ++word_pixels;
        // The limit here is 200, against 230 above, so a slight change in brightness is allowed.
        // Magenta has next to no green and always counts as covered.
        covered += frame[i] < 200 || frame[i + 1] < 200 || frame[i + 2] < 200 ? 1 : 0;
    }
    // Both counts guard the last check: with no buttons drawn or no words found, there would be
    // nothing to cover or to be covered.
    EXPECT_GT(magenta_pixels, 500) << "the buttons and the marker are drawn";
    EXPECT_GT(word_pixels, 200) << "the words are drawn";
    EXPECT_EQ(0, covered) << "of " << word_pixels << " pixels of the words";
}

// The objective's goal on a point's row of buttons, its label at the
// height of a name tag beside them: as the game ticks, the arrow and the
// label rise off both, so every pixel of the buttons and the words shows
// as it draws without the objective, and the arrow still draws.
TEST_F(c_application_state_game_hud_test, the_objective_stands_clear_of_the_buttons_and_words_at_its_goal)
{
    enter_bare();
    // The buttons in a colour nothing else has, the arrow in another.
    auto plain = [&](const char* path, const std::string& bgr) {
        const std::string row = bgr + bgr + std::string("\0\0", 2); // padded to 4 bytes
        // Each colour needs a path of its own, since the picture is asked for by its path and both
        // are in use at once.
        write_level(path, test_bmp::bmp_file(2, 2, 24, row + row));
        return context()->get_texture(mm_file_system::ROOT_CONTENT, mm_string(path));
    };
    mm_material_basic_color_texture* chat = state->scene_ui.resources.material(c_scene_ui_resources::ICON_CHAT);
    chat->texture = plain("test_icons/magenta.bmp", std::string("\xff\x00\xff", 3));
    state->material_dropper.texture = plain("test_icons/green.bmp", std::string("\x00\xff\x00", 3));
    load_queued();

    state->camera.position = {0.0f, 2.0f, -17.0f};
    c_scene_ui_element_multibox* point = state->scene_ui.add_multibox(context(), {0.0f, 0.0f, 0.0f});
    for (int i = 0; i < 3; ++i)
        point->button_bar.add_button(new c_scene_ui_button_chat(context(), chat));
    c_scene_ui_element_multibox* member = state->scene_ui.add_multibox(context(), {-0.9f, 0.9f, 0.0f});
    member->status.set_text(context(), mm_string("Brask"));
    // The goal lies above the row of buttons, and the longer text gives a label wide enough to
    // reach the name beside them.
    state->show_objective(context(), {0.0f, 2.6f, 0.0f}, mm_string("Find the federal documents"));
    // Full ticks of the state this time, since the rise of the arrow and label happens over them.
    // They also fade in the bar and the name, as checked next.
    step(40);
    ASSERT_EQ(255, point->button_bar.box.alpha);
    ASSERT_EQ(255, member->status.box.alpha);
    load_queued();

    render_over(0.0f, 0.0f, 0.0f);
    const std::vector<uint8_t> frame = read_frame(WINDOW_WIDTH, WINDOW_HEIGHT);
    // The objective is the only thing switched off between the two frames, so any difference
    // between them is its doing.
    state->objective->active = false;
    render_over(0.0f, 0.0f, 0.0f);
    const std::vector<uint8_t> alone = read_frame(WINDOW_WIDTH, WINDOW_HEIGHT);

    int kept = 0;
    int covered = 0;
    int arrow = 0;
    for (size_t i = 0; i + 2 < frame.size(); i += 3) {
        arrow += frame[i] < 60 && frame[i + 1] > 200 && frame[i + 2] < 60 ? 1 : 0;
        // Buttons and words are picked out in the frame without the objective. Picked out in the
        // other one, a covered pixel would not be recognised and would drop out of the count.
        const bool button = alone[i] > 200 && alone[i + 1] < 60 && alone[i + 2] > 200;
        const bool words = alone[i] > 230 && alone[i + 1] > 230 && alone[i + 2] > 230;
        if (!button && !words)
            continue;
        ++kept;
        // Exact equality, with no slack: no tick runs between the two frames, so an untouched
        // pixel is drawn with the very same values. Even a faint edge of the label over a button
        // counts.
        covered += frame[i] != alone[i] || frame[i + 1] != alone[i + 1] || frame[i + 2] != alone[i + 2] ? 1 : 0;
    }
    // An objective that is not drawn covers nothing either, so the arrow must be seen for the zero
    // below to count.
    EXPECT_GT(arrow, 50) << "the arrow is drawn";
    EXPECT_GT(kept, 500) << "the buttons and the words are drawn";
    EXPECT_EQ(0, covered) << "of " << kept << " pixels of the buttons and the words";
}

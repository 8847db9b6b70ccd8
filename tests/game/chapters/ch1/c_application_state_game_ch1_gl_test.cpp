// Chapter 1 on the builder's level "tnh": each checkpoint as set-up leaves
// it, the prologue, the shared talks' distance check, the blackout, the
// bell and the ambient ramp.
#include "game/chapters/ch1/c_application_state_game_ch1.h"

#include "game/app/c_game_globals.h"
#include "game/play/c_scene_ui_button_add_key.h"
#include "game/play/c_scene_ui_button_chat.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/ui/c_ui_element_button_push_image.h"
#include "game/ui/c_ui_element_button_toggle_image.h"
#include "game/ui/c_ui_element_objective.h"
#include "game/ui/c_ui_element_vidi_printer.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/audio/c_sound.h"
#include "game/world/audio/c_sound_positional.h"
#include "tests/game/chapters/c_chapter_driver_fixture.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/math/mm_geometry_local.h"
#include "engine/ui/mm_ui_element_graphic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using ch1 = c_application_state_game_ch1;

class c_application_state_game_ch1_test : public c_chapter_driver_test {
protected:
    ch1* chapter() { return static_cast<ch1*>(state.get()); }

    void enter_checkpoint(int32_t checkpoint)
    {
        enter_at(new ch1, 1, checkpoint);
    }

    // The points of interest that carry at least one button.
    std::set<std::string> points_with_buttons()
    {
        std::set<std::string> names;
        for (int i = 0; i < ch1::POINT_COUNT; ++i)
            if (chapter()->points[i] && !buttons_of(chapter()->points[i]->element).empty())
                names.insert(ch1::POINT_NAMES[i]);
        return names;
    }

    // Key pick-ups at points of interest named name.
    int keys_offered(const char* name)
    {
        int n = 0;
        for (auto* e = state->scene.entities.entities.head(); e; e = e->next)
            if (strcmp(e->payload->name.data(), name) == 0)
                for (c_scene_ui_button* b : buttons_of(e->payload->element))
                    n += dynamic_cast<c_scene_ui_button_add_key*>(b) ? 1 : 0;
        return n;
    }

    bool has_trigger(c_scene_position_trigger* trigger)
    {
        for (auto* n = state->scene.positions.triggers.head(); n; n = n->next)
            if (n->payload == trigger)
                return true;
        return false;
    }

    bool in_party(c_scene_character_object* c)
    {
        for (auto* n = state->party.head(); n; n = n->next)
            if (n->payload == c)
                return true;
        return false;
    }
};

const std::set<std::string> OPTIONAL_TALKS = {"policenotice", "newspaper", "brask01", "brask02",
                                              "brask03",      "brask04",   "brask05", "brask06"};

std::set<std::string> with_optional(std::set<std::string> more)
{
    more.insert(OPTIONAL_TALKS.begin(), OPTIONAL_TALKS.end());
    return more;
}

} // namespace

// Brask's look "Water runs through the old chamber" is offered down in
// the sewer, between the ladder's foot and the telephone box, not up on
// the clock tower.
TEST_F(c_application_state_game_ch1_test, the_look_at_the_running_water_stands_in_the_sewer)
{
    enter_checkpoint(5);
    ch1* c = chapter();
    const c_scene_entity_object* look = c->points[ch1::BRASK05];
    ASSERT_NE(nullptr, look);
    const mm_vec3 ladder_foot = state->scene.paths.find_node(mm_string("sewer_west"))->position;
    const mm_vec3 phone_box = state->scene.paths.find_node(mm_string("phone_box"))->position;
    EXPECT_GT(look->position.x, ladder_foot.x);
    EXPECT_LT(look->position.x, phone_box.x);
    // Points stand a unit below the walkway they are looked at from.
    EXPECT_NEAR(ladder_foot.y - 1.0f, look->position.y, 0.01f);
}

// The buttons of every point of interest stand over the head of someone
// standing at it, not over his face: the level's points lie a unit below
// the feet.
TEST_F(c_application_state_game_ch1_test, point_buttons_stand_over_the_head_of_whoever_stands_there)
{
    enter_checkpoint(0);
    ch1* c = chapter();
    const float HEAD_TOP = 1.8f;  // a figure's height
    const float ICON_HALF = 0.4f; // half an icon's height; icons are centred half a unit over the bar's anchor
    for (int i = 0; i < ch1::POINT_COUNT; ++i) {
        SCOPED_TRACE(ch1::POINT_NAMES[i]);
        const c_scene_entity_object* point = c->points[i];
        ASSERT_NE(nullptr, point);
        const float feet = point->position.y + 1.0f;
        const auto* bubble = static_cast<const c_scene_ui_element_multibox*>(point->element);
        EXPECT_GT(bubble->button_bar.transform.position.y + 0.5f - ICON_HALF, feet + HEAD_TOP);
    }
}

// Each checkpoint rebuilt as set-up leaves it: the party, who is current,
// the objective, the buttons on points of interest, the triggers and the
// toolbar; nothing the chapter looks up is missing from level, script or
// texts.
TEST_F(c_application_state_game_ch1_test, each_checkpoint_is_rebuilt_from_the_level)
{
    struct checkpoint_case {
        int32_t checkpoint;
        std::vector<std::string> party;
        const char* objective_at; // a point of interest, a position or "tunnick"
        float objective_raise;
        std::set<std::string> buttons;
        bool cellar, alley, back_entrance, sewer;
        bool torch_shown, cycle_shown;
    };
    const checkpoint_case cases[] = {
        {0, {"brask"}, "bartender", 3.6f, with_optional({"bartender"}), false, false, false, false, false, false},
        {1, {"brask"}, "tunnick", 3.6f, with_optional({}), false, false, true, false, true, false},
        {2, {"brask"}, "tunnick", 3.6f, with_optional({}), false, false, false, false, true, false},
        {3, {"tunnick", "brask"}, "key02", 1.6f, with_optional({}), false, false, false, false, true, true},
        {4, {"tunnick", "brask"}, "clock_tower", 3.6f, with_optional({"clock_tower"}), false, false, false, false,
         true, true},
        {5, {"brask"}, "key03", 3.6f, with_optional({"key03"}), false, false, false, false, true, true},
    };
    for (const checkpoint_case& k : cases) {
        SCOPED_TRACE(k.checkpoint);
        enter_checkpoint(k.checkpoint);
        EXPECT_EQ(std::string::npos, printed.find("unable to find")) << printed;
        EXPECT_EQ(std::string::npos, printed.find("not found")) << printed;
        ch1* c = chapter();
        ASSERT_NE(nullptr, c->brask);
        ASSERT_NE(nullptr, c->tunnick);
        EXPECT_EQ(k.party, party_names());
        EXPECT_EQ(c->brask, state->current_character);
        EXPECT_EQ(k.checkpoint == 3 || k.checkpoint == 4, c->tunnick->playable);

        mm_vec3 at;
        if (strcmp(k.objective_at, "tunnick") == 0)
            at = c->tunnick->position;
        else if (strcmp(k.objective_at, "key02") == 0)
            at = c->positions[ch1::AT_KEY02];
        else
            for (int i = 0; i < ch1::POINT_COUNT; ++i)
                if (strcmp(ch1::POINT_NAMES[i], k.objective_at) == 0)
                    at = c->points[i]->position;
        ASSERT_TRUE(state->objective->active);
        EXPECT_NEAR(at.x, state->objective->goal.x, 1e-4f);
        EXPECT_NEAR(at.y + k.objective_raise, state->objective->goal.y, 1e-4f);

        EXPECT_EQ(k.buttons, points_with_buttons());
        // The keys lie on points of their own beside the chapter's.
        EXPECT_EQ(1, keys_offered("key01"));
        EXPECT_EQ(k.checkpoint == 3 ? 1 : 0, keys_offered("key02"));
        EXPECT_EQ(k.checkpoint == 1 || k.checkpoint == 2, !buttons_of(c->tunnick->overhead_element).empty())
            << "Tunnick's talk";
        EXPECT_EQ(k.cellar, c->cellar_trigger && has_trigger(c->cellar_trigger));
        EXPECT_EQ(k.back_entrance, c->back_entrance_trigger && has_trigger(c->back_entrance_trigger));
        EXPECT_EQ(k.sewer, c->sewer_trigger != nullptr);
        EXPECT_EQ(k.torch_shown, state->toggle_torch->visible);
        EXPECT_EQ(k.cycle_shown, state->button_cycle->visible);
        EXPECT_TRUE(state->toggle_run->visible) << "shown with a mouse";
        EXPECT_EQ(k.checkpoint == 0, state->title_long);
        EXPECT_EQ(k.checkpoint == 0, state->input_locked);
        EXPECT_EQ(k.checkpoint == 0, c->prologue);
        EXPECT_FALSE(c->blackout);
        if (k.checkpoint == 0) {
            EXPECT_EQ(0.0f, state->scene.lights.directional.ambient_intensity);
        }
        if (k.checkpoint == 5) {
            EXPECT_FALSE(in_party(c->tunnick));
            EXPECT_LT(c->tunnick->position.y, -3.0f) << "back in the cellar";
        }
        leave();
    }
}

TEST_F(c_application_state_game_ch1_test, in_gamepad_mode_the_run_toggle_waits_for_the_bartender)
{
    g_gamepad_used = true;
    enter_checkpoint(0);
    EXPECT_FALSE(state->toggle_run->visible);
    chapter()->on_dialogue_end(context(), &app_data, chapter()->dialogues[ch1::BARTENDER1]);
    EXPECT_TRUE(state->toggle_run->visible);
    EXPECT_FALSE(state->panel_info->visible) << "no running tutorial with a gamepad";
}

// Lines are typed (and voiced) at their ticks; input unlocks with line 5;
// the long title card is held at 450 until the counter reaches 3000; the
// box goes at 3830.
TEST_F(c_application_state_game_ch1_test, the_prologue_types_its_lines_on_time)
{
    enter_checkpoint(0);
    ch1* c = chapter();
    std::vector<unsigned> voiced_at;
    const mm_string* last_voice = state->voice_name;
    bool title_held = true;
    while (c->prologue && c->prologue_ticks < 4000) {
        tick();
        if (state->voice_name != last_voice) {
            voiced_at.push_back(c->prologue_ticks);
            last_voice = state->voice_name;
        }
        // Set back to 450 by the chapter step, counted on by the title step.
        if (c->prologue_ticks < 3000 && state->title_ticks > 451)
            title_held = false;
        if (c->prologue_ticks == 2429) {
            EXPECT_TRUE(state->input_locked);
        }
        if (c->prologue_ticks == 2430) {
            EXPECT_FALSE(state->input_locked);
        }
    }
    EXPECT_EQ((std::vector<unsigned>{500, 800, 1350, 1470, 2110, 2430, 3030}), voiced_at);
    EXPECT_TRUE(title_held);
    EXPECT_EQ(3830u, c->prologue_ticks);
    EXPECT_FALSE(c->prologue_box->visible);
    EXPECT_GT(state->title_ticks, 450) << "the card goes on after 3000";
}

// While the prologue is typed on the black card the toolbar under it is
// hidden: a click where the run toggle sits switches nothing, before input
// unlocks and after. Once the card has faded the same click runs.
TEST_F(c_application_state_game_ch1_test, the_hidden_toolbar_takes_no_click_during_the_prologue)
{
    enter_checkpoint(0);
    ch1* c = chapter();
    ASSERT_TRUE(state->toggle_run->visible);
    ASSERT_NE(nullptr, state->current_character);
    // The run toggle stands alone at the bottom centre.
    const int run_x = WINDOW_WIDTH / 2;
    const int run_y = int(WINDOW_HEIGHT * (0.5f - state->toggle_run->y / 2.0f));
    for (unsigned at : {600u, 2500u}) {
        SCOPED_TRACE(testing::Message() << "prologue tick " << at);
        while (c->prologue_ticks < at)
            tick();
        click(run_x, run_y);
        tick();
        EXPECT_FALSE(state->current_character->run_selected);
        EXPECT_FALSE(state->toggle_run->on);
    }
    ASSERT_TRUE(wait_for([&] { return !state->title_backdrop->visible; }, 1000, "the card to fade"));
    click(run_x, run_y);
    tick();
    EXPECT_TRUE(state->current_character->run_selected);
}

// A shorter sequence types what it has; the unlock does not need line 5.
TEST_F(c_application_state_game_ch1_test, a_five_line_prologue_types_nothing_after_its_last_line)
{
    enter_checkpoint(0);
    ch1* c = chapter();
    c_dialogue_sequence five;
    five.name = "Prologue";
    for (int i = 0; i < 5; ++i)
        *five.messages.add() = *c->dialogues[ch1::PROLOGUE]->get_line(i);
    c->dialogues[ch1::PROLOGUE] = &five;
    while (c->prologue_ticks < 2429)
        tick();
    const size_t typed = c->prologue_box->queue.count();
    const mm_string* voice = state->voice_name;
    tick();
    EXPECT_FALSE(state->input_locked);
    EXPECT_EQ(voice, state->voice_name);
    while (c->prologue_ticks < 3031)
        tick();
    EXPECT_EQ(voice, state->voice_name);
    EXPECT_LE(c->prologue_box->queue.count(), typed);
    c->dialogues[ch1::PROLOGUE] = nullptr;
}

// "tunnick2" needs both strictly within 3 of the documents; refused, it
// leaves its button and says why over the current character.
TEST_F(c_application_state_game_ch1_test, the_documents_talk_needs_both_characters_near)
{
    enter_checkpoint(3);
    ch1* c = chapter();
    c->on_key_added(context(), &app_data, mm_string("librarydoor"));
    c_scene_entity_object* documents = c->points[ch1::FEDERALDOCUMENTS];
    ASSERT_EQ(1u, buttons_of(documents->element).size());
    const mm_vec3 p = documents->position;

    c->brask->position = p;
    c->tunnick->position = {p.x + 3.0f, p.y, p.z};
    state->start_dialogue(context(), &app_data, c->dialogues[ch1::TUNNICK2]);
    EXPECT_FALSE(state->dialogue_active);
    EXPECT_EQ(1u, buttons_of(documents->element).size());
    EXPECT_GT(c->brask->overhead_element->status.timer, 0);

    c->tunnick->position = {p.x + 2.99f, p.y, p.z};
    state->start_dialogue(context(), &app_data, c->dialogues[ch1::TUNNICK2]);
    EXPECT_TRUE(state->dialogue_active);
    EXPECT_TRUE(buttons_of(documents->element).empty());
    EXPECT_FALSE(state->objective->active);
}

// After "tunnick3": opaque black through tick 180, fading until 420, then
// gone, checkpoint 5 saved and the key on the tower offered.
TEST_F(c_application_state_game_ch1_test, the_blackout_fades_back_in_and_saves_checkpoint_five)
{
    enter_checkpoint(4);
    ch1* c = chapter();
    ASSERT_TRUE(wait_for([this]() { return !state->title_showing; }, 2000, "the title card to end"));
    c->on_dialogue_end(context(), &app_data, c->dialogues[ch1::TUNNICK3]);
    EXPECT_EQ((std::vector<std::string>{"brask"}), party_names());
    ASSERT_TRUE(c->blackout);
    // The backdrop's alpha byte as uploaded (red first in each vertex).
    auto alpha = [this]() {
        return int(mm_vertex_attribute(state->title_backdrop->quad.buffer->vertices, 0, MM_ATTRIBUTE_COLOR)[3]);
    };
    struct moment {
        unsigned tick;
        bool shown;
        bool on;
        int alpha;
    };
    // 255 x (1 - (t - 180) / 240), truncated.
    const moment moments[] = {{180, true, true, 255}, {181, true, true, 253}, {419, true, true, 1},
                              {420, false, false, 0}};
    for (const moment& m : moments) {
        while (c->blackout && c->blackout_ticks < m.tick)
            tick();
        SCOPED_TRACE(m.tick);
        EXPECT_EQ(m.shown, state->title_backdrop->visible);
        EXPECT_EQ(m.on, c->blackout);
        EXPECT_EQ(m.alpha, alpha());
    }
    EXPECT_EQ(std::vector<int32_t>{5}, saved_checkpoints);
    EXPECT_EQ(1u, buttons_of(c->points[ch1::KEY03]->element).size());
}

// The bell: first on the 2001st chapter step, then every 1201 to 1800.
TEST_F(c_application_state_game_ch1_test, the_bell_rings_after_2000_steps_and_then_at_random)
{
    enter_checkpoint(1);
    ch1* c = chapter();
    std::vector<int> rings;
    int calls = 0;
    while (rings.size() < 4) {
        const int before = c->bell_ticks;
        c->update_level(context(), &app_data);
        ++calls;
        if (before == 0)
            rings.push_back(calls);
    }
    EXPECT_EQ(2001, rings[0]);
    for (size_t i = 1; i < rings.size(); ++i) {
        EXPECT_GE(rings[i] - rings[i - 1], 1201);
        EXPECT_LE(rings[i] - rings[i - 1], 1800);
    }
}

// The chapter's handles (its bell, its scene's sound bank) are listed while
// it lives and gone once it is left.
TEST_F(c_application_state_game_ch1_test, entering_and_leaving_brings_the_sound_lists_back)
{
    const uint32_t plain_before = c_sound::live_sounds().count();
    const uint32_t positional_before = c_sound_positional::live_sounds().count();
    enter_checkpoint(1);
    bool bell_listed = false;
    for (auto* n = c_sound::live_sounds().head(); n; n = n->next)
        bell_listed = bell_listed || n->payload == &chapter()->bell;
    EXPECT_TRUE(bell_listed);
    EXPECT_GT(c_sound_positional::live_sounds().count(), positional_before);
    step(10);
    leave();
    EXPECT_EQ(plain_before, c_sound::live_sounds().count());
    EXPECT_EQ(positional_before, c_sound_positional::live_sounds().count());
}

TEST_F(c_application_state_game_ch1_test, the_ambient_light_ramps_with_the_camera)
{
    enter_checkpoint(1);
    ch1* c = chapter();
    ASSERT_GT(c->saved_ambient, 0.0f);
    const struct {
        float x;
        float share;
    } cases[] = {{-80.0f, 0.0f}, {-70.0f, 0.0f}, {-65.0f, 0.5f}, {-60.0f, 1.0f}, {0.0f, 1.0f}};
    for (const auto& k : cases) {
        state->camera.position.x = k.x;
        c->update_level(context(), &app_data);
        EXPECT_FLOAT_EQ(c->saved_ambient * k.share, state->scene.lights.directional.ambient_intensity) << k.x;
    }
}

namespace {

// Chapter 1's script over the test level: most names of the level missing.
class ch1_on_another_level : public c_application_state_game_ch1 {
public:
    void load_level(mm_context* context, c_app_data*) override
    {
        scene.load(context, mm_string("tex/scene.xml"));
        script.load(context, mm_string("script/ch1.xml"));
    }
};

} // namespace

// A name the level or script lacks is reported and its effects skipped: no
// button for a missing talk, no crash at any checkpoint or in the steps.
TEST_F(c_application_state_game_ch1_test, missing_names_are_reported_and_skipped)
{
    for (int32_t checkpoint = 0; checkpoint <= 5; ++checkpoint) {
        SCOPED_TRACE(checkpoint);
        enter_at(new ch1_on_another_level, 1, checkpoint);
        ch1* c = chapter();
        EXPECT_NE(std::string::npos, printed.find("unable to find character \"brask\"")) << printed;
        EXPECT_NE(std::string::npos, printed.find("unable to find position \"bartender\"")) << printed;
        EXPECT_EQ(nullptr, c->brask);
        EXPECT_TRUE(party_names().empty());
        EXPECT_FALSE(c->can_start_dialogue(context(), &app_data, c->dialogues[ch1::TUNNICK2]))
            << "no one is near a missing point";
        for (int i = 0; i < ch1::DIALOGUE_COUNT; ++i) {
            ASSERT_NE(nullptr, c->dialogues[i]);
            c->can_start_dialogue(context(), &app_data, c->dialogues[i]);
            c->on_dialogue_end(context(), &app_data, c->dialogues[i]);
        }
        for (c_scene_position_trigger* t : {c->cellar_trigger, c->alley_trigger, c->sewer_trigger})
            c->on_trigger(context(), &app_data, t);
        c->on_key_added(context(), &app_data, mm_string("librarydoor"));
        tick(5);
        leave();
    }
}

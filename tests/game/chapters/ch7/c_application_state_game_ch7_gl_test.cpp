// Chapter 7 on the builder's level "cpl": each checkpoint as set-up leaves
// it, the cable-car ride, Oszlan's walk to his place, the ending's timeline
// and the texts of every language.
#include "game/chapters/ch7/c_application_state_game_ch7.h"

#include "game/play/c_scene_ui_button_trigger.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/records/c_local_table.h"
#include "game/ui/c_ui_element_objective.h"
#include "game/ui/c_ui_element_vidi_printer.h"
#include "game/world/audio/c_scene_audio_ambient.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/math/mm_geometry_local.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_graphic.h"
#include "tests/engine/audio/fake_sound_engine_fixture.h"
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using ch7 = c_application_state_game_ch7;

class c_application_state_game_ch7_test : public c_chapter_driver_test {
protected:
    ch7* chapter() { return static_cast<ch7*>(state.get()); }

    void enter_checkpoint(int32_t checkpoint) { enter_at(new ch7, 7, checkpoint); }

    std::set<std::string> points_with_buttons()
    {
        std::set<std::string> names;
        for (int i = 0; i < ch7::POINT_COUNT; ++i)
            if (chapter()->points[i] && !buttons_of(chapter()->points[i]->element).empty())
                names.insert(ch7::POINT_NAMES[i]);
        return names;
    }

    static int links_between(const c_scene_path_node* a, const c_scene_path_node* b)
    {
        int n = 0;
        for (uint32_t i = 0; a && b && i < a->links.count(); ++i)
            n += a->links[i]->target == b ? 1 : 0;
        return n;
    }

    // One chapter step straight, as the base runs it with no talk active.
    void chapter_step() { chapter()->update_level(context(), &app_data); }

    // The fade's alpha byte as uploaded (red first in each vertex).
    int fade_alpha()
    {
        return int(mm_vertex_attribute(chapter()->end_fade->quad.buffer->vertices, 0, MM_ATTRIBUTE_COLOR)[3]);
    }

    fake_sound_log sound_log; // outlives the context, which owns the fake engine once a test installs it
};

const std::set<std::string> LOOKS = {"facade_obs", "roof_obs", "newer_obs", "upper_obs", "portrait_obs"};

std::set<std::string> with_looks(std::set<std::string> more)
{
    more.insert(LOOKS.begin(), LOOKS.end());
    return more;
}

} // namespace

// Each checkpoint rebuilt as set-up leaves it; nothing the chapter looks up
// is missing from the level or the script.
TEST_F(c_application_state_game_ch7_test, each_checkpoint_is_rebuilt_from_the_level)
{
    const struct {
        int32_t checkpoint;
        std::vector<std::string> party;
        bool start_triggers;
        const char* objective_at; // or none
        std::set<std::string> buttons;
    } cases[] = {
        {0, {"brask", "lirenne"}, true, nullptr, LOOKS},
        {1, {"brask", "lirenne"}, false, "entity_dome_room", with_looks({"entity_dome_room"})},
        {2, {"brask"}, false, "entity_oszlan", with_looks({"entity_oszlan"})},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.checkpoint);
        enter_checkpoint(k.checkpoint);
        EXPECT_EQ(std::string::npos, printed.find("unable to find")) << printed;
        EXPECT_EQ(std::string::npos, printed.find("not found")) << printed;
        ch7* c = chapter();
        ASSERT_NE(nullptr, c->brask);
        ASSERT_NE(nullptr, c->lirenne);
        ASSERT_NE(nullptr, c->oszlan);
        ASSERT_NE(nullptr, c->lift);
        ASSERT_NE(nullptr, c->cable_car.light);
        ASSERT_NE(nullptr, c->cable_car.node_exit);
        for (int i = 0; i < ch7::DIALOGUE_COUNT; ++i)
            EXPECT_NE(nullptr, c->dialogues[i]) << ch7::DIALOGUE_NAMES[i];
        EXPECT_EQ(k.party, party_names());
        EXPECT_EQ(c->brask, state->current_character);
        EXPECT_EQ(k.start_triggers, c->trigger_intro != nullptr);
        EXPECT_EQ(k.start_triggers, c->trigger_building != nullptr);
        EXPECT_NE(nullptr, c->trigger_pause_1);
        EXPECT_NE(nullptr, c->trigger_pause_2);
        EXPECT_EQ(k.objective_at != nullptr, state->objective->active);
        EXPECT_EQ(k.buttons, points_with_buttons());
        EXPECT_FALSE(c->end_panel->visible);
        if (k.checkpoint == 1) {
            EXPECT_NEAR(state->get_position("cp_building_b").x, c->brask->position.x, 0.5f);
            EXPECT_NEAR(state->get_position("cp_building_l").x, c->lirenne->position.x, 0.5f);
        }
        if (k.checkpoint == 2) {
            EXPECT_FALSE(c->lirenne->playable);
            EXPECT_EQ(c_scene_faction::bystanders, c->lirenne->faction);
        }
        leave();
    }
}

// The car leaves only once Brask stands beyond its body and Oszlan beyond
// its front node plus 0.1, both strictly.
TEST_F(c_application_state_game_ch7_test, the_car_departs_when_both_stand_aboard)
{
    context()->sound_device.engine = fake_sound_engine_create(&sound_log);
    const struct {
        float brask_beyond_body;
        float oszlan_beyond_node;
        bool departs;
    } cases[] = {{0.0f, 0.2f, false}, {0.05f, 0.1f, false}, {0.05f, 0.11f, true}, {-0.3f, 0.3f, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.brask_beyond_body << " " << k.oszlan_beyond_node);
        enter_checkpoint(2);
        ch7* c = chapter();
        c->on_dialogue_end(context(), &app_data, c->dialogues[ch7::DIALOGUE4]);
        ASSERT_TRUE(c->boarding);
        EXPECT_TRUE(state->input_locked);
        EXPECT_TRUE(c->brask_walk);
        EXPECT_EQ(c_scene_faction::bystanders, c->brask->faction);
        state->scene.audio.listener_position = c->cable_car.car_position;
        sound_log.take();
        c->brask->position.x = c->cable_car.car->transform.position.x + k.brask_beyond_body;
        c->oszlan->position.x = c->cable_car.node_car_1->position.x + k.oszlan_beyond_node;
        chapter_step();
        EXPECT_EQ(k.departs, c->riding);
        EXPECT_EQ(k.departs, c->cable_car.moving);
        EXPECT_EQ(!k.departs, c->boarding);
        EXPECT_EQ(k.departs ? 0 : 1, links_between(c->cable_car.node_entrance, c->cable_car.node_car_1));
        EXPECT_EQ(k.departs, !c->cable_hum->muted);
        bool start_played = false;
        for (const std::string& call : sound_log.take())
            start_played = start_played || call.find("jh_elevator02_start") != std::string::npos;
        EXPECT_EQ(k.departs, start_played);
        leave();
    }
}

// A pause talk holds the car and the hum's boxes; the arrival is seen the
// step after the car stops and joins the upper station.
TEST_F(c_application_state_game_ch7_test, the_ride_pauses_for_its_talks_and_arrives_at_the_upper_station)
{
    context()->sound_device.engine = fake_sound_engine_create(&sound_log);
    enter_checkpoint(2);
    ch7* c = chapter();
    ASSERT_TRUE(wait_for([this]() { return !state->title_showing; }, 2000, "the title card to end"));
    c->on_dialogue_end(context(), &app_data, c->dialogues[ch7::DIALOGUE4]);
    c->brask->position.x = c->cable_car.car->transform.position.x + 0.2f;
    c->oszlan->position.x = c->cable_car.node_car_1->position.x + 0.2f;
    chapter_step();
    ASSERT_TRUE(c->riding);
    for (int t = 0; t < 20; ++t)
        chapter_step();

    c->on_trigger(context(), &app_data, c->trigger_pause_1);
    ASSERT_TRUE(state->dialogue_active);
    EXPECT_EQ(c->dialogues[ch7::CABLECARPAUSE1], state->dialogue);
    const mm_vec3 held = c->cable_car.car_position;
    const mm_vec3 box = c->cable_hum->inner_min;
    step(30);
    EXPECT_EQ(held.x, c->cable_car.car_position.x) << "the car waits for the talk";
    EXPECT_EQ(box.x, c->cable_hum->inner_min.x);
    ASSERT_TRUE(finish_dialogue());
    step(5);
    EXPECT_GT(c->cable_car.car_position.x, held.x) << "and goes on after it";
    // The hum is centred before the car's step, on where the car stood.
    const mm_vec3 before = c->cable_car.car_position;
    chapter_step();
    EXPECT_FLOAT_EQ(before.x - 15.0f, c->cable_hum->inner_min.x);
    EXPECT_FLOAT_EQ(before.y + 30.0f, c->cable_hum->outer_max.y);

    int budget = 3000;
    while (c->cable_car.moving && budget-- > 0)
        chapter_step();
    ASSERT_FALSE(c->cable_car.moving);
    EXPECT_FALSE(c->arrived) << "seen on the next step";
    EXPECT_TRUE(state->input_locked);
    state->scene.audio.listener_position = c->cable_car.car_position;
    sound_log.take();
    chapter_step();
    EXPECT_TRUE(c->arrived);
    EXPECT_TRUE(c->oszlan_to_platform);
    EXPECT_FALSE(state->input_locked);
    EXPECT_TRUE(c->cable_hum->muted);
    EXPECT_EQ(1, links_between(c->cable_car.node_car_2, c->cable_car.node_exit));
    bool stop_played = false;
    for (const std::string& call : sound_log.take())
        stop_played = stop_played || call.find("jh_elevator02_end") != std::string::npos;
    EXPECT_TRUE(stop_played);
}

// Half way up, against the night sky: the car's east front post between
// its floor and its roof, the cable ahead of its grip and the grip itself show
// brighter than the sky over them, and none is drawn white.
TEST_F(c_application_state_game_ch7_test, riding_the_car_shows_its_sides_and_cable_against_the_sky)
{
    const int width = 320;
    const int height = 180;
    // A part shows when it is this much brighter (0..255, summed over the
    // channels) than the sky SKY_ABOVE over it; white is every channel at
    // the top of its range.
    const int SHOWS = 24;
    const float SKY_ABOVE = 2.0f;
    const int FULL = 254;
    enter_checkpoint(2);
    ch7* c = chapter();
    ASSERT_TRUE(wait_for([this]() { return !state->title_showing; }, 2000, "the title card to end"));
    c->cable_car.moving = true;
    for (int t = 0; t < 600 && c->cable_car.segment < c_cable_car::SEGMENT_COUNT / 2; ++t)
        c->cable_car.update(context());
    ASSERT_NE(nullptr, c->cable_car.car);
    ASSERT_NE(nullptr, c->cable_car.grip);
    state->current_character = c->brask;
    state->place_camera(context());
    state->camera.position.x = c->cable_car.car->transform.position.x;
    state->camera.position.y = c->cable_car.car->transform.position.y + 2.0f;
    const std::vector<unsigned char> frame = draw_frame(width, height);
    // Rows from the bottom, as read back.
    auto pixel = [&](const mm_vec3& p) -> const unsigned char* {
        int x = 0;
        int y = 0;
        if (!pixel_of(p, width, height, &x, &y) || x < 0 || y < 0 || x >= width || y >= height)
            return nullptr;
        return &frame[(size_t(height - 1 - y) * width + size_t(x)) * 3];
    };
    auto sum = [](const unsigned char* p) { return int(p[0]) + int(p[1]) + int(p[2]); };
    const mm_vec3 car = c->cable_car.car->transform.position;
    const mm_vec3 grip = c->cable_car.grip->transform.position;
    // Ahead of the grip along the track, which rises one in three.
    const mm_vec3 ahead = grip + mm_vec3{2.4f, 0.8f, 0.0f};
    const struct {
        const char* what;
        mm_vec3 at;
    } parts[] = {
        {"the car's east front post", {car.x + 1.15f, car.y + 1.6f, car.z - 0.95f}},
        {"the cable ahead of the grip", {ahead.x, ahead.y, grip.z - 0.03f}},
        {"the grip", {grip.x, grip.y, grip.z - 0.1f}},
    };
    for (const auto& part : parts) {
        SCOPED_TRACE(part.what);
        const unsigned char* on = pixel(part.at);
        const unsigned char* sky = pixel(part.at + mm_vec3{0.0f, SKY_ABOVE, 0.0f});
        ASSERT_NE(nullptr, on) << "off screen";
        ASSERT_NE(nullptr, sky) << "off screen";
        EXPECT_GE(sum(on), sum(sky) + SHOWS) << "drawn (" << int(on[0]) << ", " << int(on[1]) << ", " << int(on[2])
                                             << ") on the sky's (" << int(sky[0]) << ", " << int(sky[1]) << ", "
                                             << int(sky[2]) << ")";
        EXPECT_FALSE(on[0] >= FULL && on[1] >= FULL && on[2] >= FULL) << "drawn white";
    }
}

// Oszlan walks on at exactly 3.0 from his place and stops below it, with
// the button that starts the last talk.
TEST_F(c_application_state_game_ch7_test, oszlan_offers_the_last_talk_once_closer_than_three_to_his_place)
{
    enter_checkpoint(2);
    ch7* c = chapter();
    const mm_vec3 place = state->get_position("wp_o_02");
    c->oszlan_to_platform = true;
    c->oszlan->position = {place.x + 3.0f, place.y, place.z};
    chapter_step();
    EXPECT_TRUE(c->oszlan_to_platform);
    EXPECT_EQ(nullptr, c->trigger_final);
    EXPECT_TRUE(buttons_of(c->oszlan->overhead_element).empty());

    c->oszlan->position = {place.x + 2.99f, place.y, place.z};
    chapter_step();
    EXPECT_FALSE(c->oszlan_to_platform);
    ASSERT_NE(nullptr, c->trigger_final);
    const std::vector<c_scene_ui_button*> buttons = buttons_of(c->oszlan->overhead_element);
    ASSERT_EQ(1u, buttons.size());
    auto* button = dynamic_cast<c_scene_ui_button_trigger*>(buttons[0]);
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(c->trigger_final, button->trigger);

    c->on_trigger(context(), &app_data, c->trigger_final);
    EXPECT_EQ(c->dialogues[ch7::DIALOGUE5], state->dialogue);
    EXPECT_EQ(nullptr, c->trigger_final);
}

// The ending with a two-line last talk: black on its second step, the
// fade in, two typed lines, the fade out, completion at 4500 and the main
// menu 321 steps later. The frames are black at 1 and show the scene at
// 1000.
TEST_F(c_application_state_game_ch7_test, the_ending_runs_its_timeline_and_returns_to_the_main_menu)
{
    enter_checkpoint(2);
    ch7* c = chapter();
    c_dialogue_sequence two_lines;
    two_lines.name = "finaldialogue7";
    for (int i = 0; i < 2; ++i)
        *two_lines.messages.add() = *c->dialogues[ch7::FINALDIALOGUE7]->get_line(i);
    c->dialogues[ch7::FINALDIALOGUE7] = &two_lines;
    c->on_dialogue_end(context(), &app_data, c->dialogues[ch7::DIALOGUE5]);
    ASSERT_TRUE(c->ending);
    EXPECT_TRUE(state->input_locked);

    // A frame as the program draws it: the queued uploads first.
    auto frame_is_black = [this]() {
        for (unsigned char p : draw_frame(WINDOW_WIDTH, WINDOW_HEIGHT))
            if (p != 0)
                return false;
        return true;
    };
    // The ending's steps at which the printer received a line (a long line
    // wraps into several queued rows).
    std::vector<unsigned int> typed_at;
    auto run_to = [&](unsigned int t) {
        for (int budget = 5000; c->end_ticks <= t && budget > 0; --budget) {
            const uint32_t queued = c->end_printer->queue.count();
            step();
            if (c->end_printer->queue.count() > queued)
                typed_at.push_back(c->end_ticks - 1);
        }
        ASSERT_GT(c->end_ticks, t);
    };

    run_to(0);
    EXPECT_FALSE(c->end_panel->visible);
    run_to(1);
    EXPECT_TRUE(c->end_panel->visible);
    EXPECT_FALSE(state->panel_hud->visible);
    EXPECT_FALSE(state->panel_info->visible);
    EXPECT_FALSE(state->panel_dialogue->visible);
    EXPECT_FALSE(state->panel_pause->visible);
    EXPECT_EQ(255, fade_alpha());
    EXPECT_TRUE(frame_is_black());
    run_to(400);
    EXPECT_NEAR(state->get_position("end_b").x, c->brask->position.x, 0.5f);
    EXPECT_NEAR(state->get_position("end_l").x, c->lirenne->position.x, 0.5f);
    EXPECT_FALSE(c->brask->walker.facing);
    EXPECT_TRUE(c->lirenne->walker.facing);
    const struct {
        unsigned int t;
        int alpha;
        bool fade_shown;
    } fades[] = {{701, 254, true}, {999, 0, true}, {1000, 0, false}};
    for (const auto& f : fades) {
        SCOPED_TRACE(f.t);
        run_to(f.t);
        EXPECT_EQ(f.alpha, fade_alpha());
        EXPECT_EQ(f.fade_shown, c->end_fade->visible);
    }
    EXPECT_FALSE(frame_is_black());
    EXPECT_TRUE(typed_at.empty());
    run_to(3300);
    EXPECT_EQ((std::vector<unsigned int>{1300, 1800}), typed_at) << "none at 2700 and 3200";
    const struct {
        unsigned int t;
        int alpha;
    } fade_out[] = {{3401, 0}, {3550, 127}, {3699, 254}, {3700, 255}};
    for (const auto& f : fade_out) {
        SCOPED_TRACE(f.t);
        run_to(f.t);
        EXPECT_EQ(f.alpha, fade_alpha());
        EXPECT_TRUE(c->end_fade->visible);
    }
    run_to(4499);
    EXPECT_FALSE(state->chapter_complete);
    run_to(4500);
    EXPECT_TRUE(state->chapter_complete);
    c->ending = false;
    step(321);
    EXPECT_TRUE(app_data.change_state);
    EXPECT_EQ(1, app_data.next_state_id);
    EXPECT_EQ(1, app_data.save_data.current_level);
}

// The last scene, once faded in: Brask and Lirenne on screen, Oszlan (who
// "was never seen again") out of it at his place by the upper station, and
// no bubble of a point of interest over the pair.
TEST_F(c_application_state_game_ch7_test, the_last_scene_shows_the_pair_without_oszlan)
{
    enter_checkpoint(2);
    ch7* c = chapter();
    // Oszlan's talks as the story has them by then: each clears its button.
    ASSERT_TRUE(c->can_start_dialogue(context(), &app_data, c->dialogues[ch7::DIALOGUE4]));
    state->place_character_at(c->oszlan, mm_string("wp_o_02"));
    ASSERT_TRUE(c->can_start_dialogue(context(), &app_data, c->dialogues[ch7::DIALOGUE5]));
    c->on_dialogue_end(context(), &app_data, c->dialogues[ch7::DIALOGUE5]);
    for (int budget = 1100; c->end_ticks <= 1000 && budget > 0; --budget)
        step();
    ASSERT_GT(c->end_ticks, 1000u);
    render();

    auto on_screen = [this](const mm_vec3& feet) {
        for (float rise : {0.0f, 1.8f}) {
            int x = 0;
            int y = 0;
            if (pixel_of({feet.x, feet.y + rise, feet.z}, &x, &y) && x >= 0 && x < int(context()->window_width) &&
                y >= 0 && y < int(context()->window_height))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(on_screen(c->brask->position));
    EXPECT_TRUE(on_screen(c->lirenne->position));
    EXPECT_FALSE(on_screen(c->oszlan->position)) << c->oszlan->position.x << ", " << c->oszlan->position.y;
    for (int i = 0; i < ch7::POINT_COUNT; ++i) {
        SCOPED_TRACE(ch7::POINT_NAMES[i]);
        auto* box = static_cast<c_scene_ui_element_multibox*>(c->points[i]->element);
        EXPECT_EQ(0, box->button_bar.box.alpha);
    }
}

// Escape and the pause button at steps across the ending, from the end of
// the last talk to the completion fade: no pause menu opens, nothing halts
// the timeline, the HUD never comes back over the final scene, and the game
// reaches the main menu on time with the screen black.
TEST_F(c_application_state_game_ch7_test, escape_neither_pauses_nor_covers_the_ending)
{
    const int ESCAPE = 256;
    enter_checkpoint(2);
    ch7* c = chapter();
    c->on_dialogue_end(context(), &app_data, c->dialogues[ch7::DIALOGUE5]);
    ASSERT_TRUE(c->ending);

    const std::set<unsigned int> presses = {0, 1, 2, 400, 850, 1000, 1300, 3000, 3550, 3700, 4200};
    const std::set<unsigned int> complete_presses = {1, 150, 300};
    int steps = 0;
    for (; steps < 6000 && !app_data.change_state; ++steps) {
        const bool pressed = c->chapter_complete ? complete_presses.count(state->complete_ticks) != 0
                                                 : presses.count(c->end_ticks) != 0;
        if (pressed) {
            SCOPED_TRACE(c->chapter_complete ? "completion " + std::to_string(state->complete_ticks)
                                             : "ending " + std::to_string(c->end_ticks));
            state->on_key(context(), &app_data, ESCAPE, 1);
            state->on_key(context(), &app_data, ESCAPE, 0);
            state->on_ui_event(context(), &app_data, c_application_state_game::EVENT_PAUSE);
            EXPECT_FALSE(state->panel_pause->visible);
            if (c->end_ticks > 1) { // the cover is up from the ending's second step
                EXPECT_TRUE(c->end_panel->visible);
                EXPECT_FALSE(state->panel_hud->visible) << "no HUD over the final scene";
            }
        }
        step();
    }
    EXPECT_TRUE(app_data.change_state);
    EXPECT_EQ(1, app_data.next_state_id);
    EXPECT_LT(steps, 4500 + 330) << "the timeline never stopped";
    EXPECT_FALSE(state->panel_pause->visible);
    EXPECT_EQ(255, fade_alpha());
    EXPECT_TRUE(c->end_panel->visible);
}

// Every key the chapter and its script use has a row in all thirteen
// tables.
TEST_F(c_application_state_game_ch7_test, every_key_has_a_row_in_every_language)
{
    enter_checkpoint(0);
    std::vector<std::string> keys = {
        "LOC_TITLE_ACT3", "LOC_TITLE_CHAPTER7", "LOC_TITLE_CH7", "LOC_CHARACTER_NAME_OSZLAN",
        "LOC_INSTRUCTION_CH2_INVESTIGATE", "LOC_INSTRUCTION_GAME_BOTH_CHARACTERS_MUST_BE_NEAR",
    };
    const c_dialogue_script& script = chapter()->script;
    for (uint32_t s = 0; s < script.sequences.count(); ++s)
        for (uint32_t i = 0; i < script.sequences[s].messages.count(); ++i) {
            keys.push_back(script.sequences[s].messages[i].character_name.data());
            keys.push_back(script.sequences[s].messages[i].dialogue.data());
        }
    ASSERT_EQ(4u, chapter()->dialogues[ch7::FINALDIALOGUE7]->messages.count());
    for (uint32_t language = 0; language < 13; ++language) {
        c_local_table table;
        table.load(&context()->file_system, language);
        testing::internal::CaptureStdout();
        for (const std::string& key : keys)
            table.get_text(key.c_str());
        const std::string missing = testing::internal::GetCapturedStdout();
        EXPECT_EQ("", missing) << c_local_table::get_language_code(language).data();
    }
}

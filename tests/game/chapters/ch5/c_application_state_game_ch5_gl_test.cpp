// Chapter 5 on the builder's factory level: the checkpoints it resumes, the
// one-shot trigger ids, the capture's timeline, Tobel boarding the lift and
// following, Oszlan's exit, the speech point, the fire alarm and the
// workers' evacuation. The steps are driven one by one where their order
// matters.
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include "game/chapters/ch5/c_application_state_game_ch5.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/audio/c_scene_audio_ambient.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/c_scene_mesh_model_instance.h"
#include "game/world/c_scene_path_link.h"
#include "game/world/c_scene_path_node.h"
#include "game/world/lights/c_scene_light_omni.h"
#include "game/world/machinery/c_scene_attached_body.h"
#include "game/world/machinery/c_scene_lift.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/math/mm_geometry_local.h"
#include "engine/ui/mm_ui_element_graphic.h"
#include "platform/system/mm_random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using ch5 = c_application_state_game_ch5;

c_scene_ui_element_button_bar& bar_of(c_scene_ui_element* element)
{
    // The cast is unchecked, so the element must really be a multibox; any other kind is undefined
    // behaviour. The reference points into the element and is good only while the element lives.
    return static_cast<c_scene_ui_element_multibox*>(element)->button_bar;
}

// Looks at one direction only, from a to b, so a caller that cares about both ways asks twice. A
// link that does not exist reads the same as one that is closed.
bool link_passable(c_scene_path_node* a, c_scene_path_node* b)
{
    c_scene_path_link* link = a->find_link_to(b);
    return link && link->passable;
}

// Shared ground for the chapter's tests. They call the chapter's handlers and single steps
// directly instead of ticking the whole game, so nothing moves or counts down between two calls
// unless the test itself makes it happen.
class c_application_state_game_ch5_test : public c_chapter_driver_test {
protected:
    void SetUp() override
    {
        c_chapter_driver_test::SetUp();
        // A skip raised in SetUp keeps the test body from running, so the tests below use the
        // chapter without checking the window themselves.
        if (!window)
            GTEST_SKIP() << "no GL context";
    }

    // Hands a new chapter to the driver and returns the bare pointer for looking inside. No test
    // here deletes it; a test that enters several chapters calls leave() before the next one and
    // does not touch the old pointer again.
    ch5* enter_checkpoint(int checkpoint)
    {
        ch5* chapter = new ch5;
        enter_at(chapter, 5, checkpoint);
        return chapter;
    }
    bool in_party(c_scene_character_object* character) const
    {
        for (auto* n = state->party.head(); n; n = n->next)
            if (n->payload == character)
                return true;
        return false;
    }
    // A record that is none of the chapter's ids.
    c_scene_position_trigger* stranger()
    {
        c_scene_position_trigger* record = new c_scene_position_trigger;
        state->scene.positions.triggers.add(record);
        return record;
    }
};

TEST_F(c_application_state_game_ch5_test, each_checkpoint_resumes_its_party_buttons_and_links)
{
    // What each checkpoint must restore. tobel_chat is whether Tobel has any overhead button,
    // start_closed whether the link between the two start nodes is shut, and a null lirenne_at
    // leaves her position unchecked.
    const struct {
        int checkpoint;
        std::vector<std::string> party;
        bool tobel_chat;
        bool start_closed;
        const char* lirenne_at;
    } rows[] = {
        {0, {"lirenne"}, true, true, nullptr},
        {1, {"lirenne", "tobel"}, false, false, "cp_breakout_l"},
        {2, {"lirenne", "tobel"}, false, false, "cp_machine_l"},
        {3, {"lirenne", "tobel"}, false, false, "cp_crucible_l"},
        {4, {"lirenne", "tobel"}, false, false, "cp_control_l"},
        {5, {"lirenne"}, false, false, "cp_escape_l"},
        {6, {"lirenne"}, false, false, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("checkpoint " + std::to_string(row.checkpoint));
        ch5* c = enter_checkpoint(row.checkpoint);
        // npos means the text was not printed: a name or localised string that failed to resolve
        // would show up here even if the chapter carried on without it.
        EXPECT_EQ(std::string::npos, printed.find("unable to find")) << printed;
        EXPECT_EQ(std::string::npos, printed.find("LOC string not found")) << printed;
        EXPECT_EQ(row.party, party_names());
        ASSERT_TRUE(c->lirenne && c->tobel);
        EXPECT_EQ(c->lirenne, state->current_character);
        EXPECT_EQ(row.tobel_chat, !buttons_of(c->tobel->overhead_element).empty());
        // Checked in both directions, since each direction is looked up on its own and one could
        // be left open while the other is shut.
        EXPECT_EQ(row.start_closed, !link_passable(c->node_start_a, c->node_start_b));
        EXPECT_EQ(row.start_closed, !link_passable(c->node_start_b, c->node_start_a));
        if (row.lirenne_at) {
            const mm_vec3 d = c->lirenne->position - c->get_position(mm_string(row.lirenne_at));
            // The limit is on the squared distance, so 0.01 means within 0.1 units of the
            // checkpoint's position.
            EXPECT_LT(mm_vec3_dot(d, d), 0.01f);
        }
        // The same checkpoints whose rows list Tobel in the party: he must be playable exactly
        // while he belongs to it.
        EXPECT_EQ(row.checkpoint >= 1 && row.checkpoint <= 4, c->tobel->playable);
        if (row.checkpoint == 1) {
            EXPECT_FALSE(buttons_of(c->points[ch5::POI_IMPORTANT_MACHINERY]->element).empty())
                << "the end of the breakout talk is replayed";
        }
        if (row.checkpoint == 3) {
            EXPECT_FALSE(buttons_of(c->points[ch5::POI_COOLING_CONTROLROOM]->element).empty());
        }
        if (row.checkpoint == 5) {
            const mm_vec3 d = c->tobel->position - c->get_position(mm_string("pos_off_screen"));
            EXPECT_LT(mm_vec3_dot(d, d), 0.01f) << "Tobel stays out of sight";
            EXPECT_FALSE(buttons_of(c->points[ch5::POI_ESCAPE_ROAD]->element).empty());
        }
        // Ends this chapter before the next row enters a new one; c must not be used past this
        // point.
        leave();
    }
}

// Each one-shot id is cleared before its talk starts and never matches
// again; a record that is none of the ids changes nothing.
TEST_F(c_application_state_game_ch5_test, one_shot_triggers_fire_once)
{
    // Pointers to members rather than values, so that one loop can read a field, fire it and then
    // see that the chapter has set that very field to null.
    const struct {
        c_scene_position_trigger* ch5::*id;
        int dialogue;
    } rows[] = {
        {&ch5::trigger_cooling_tower, ch5::ROOFOBSERVATION1},
        {&ch5::trigger_chimneys, ch5::ROOFOBSERVATION2},
        {&ch5::trigger_vents, ch5::ROOFOBSERVATION3},
        {&ch5::trigger_vehicle_factory, ch5::FACTORYOBS1},
        {&ch5::trigger_trapdoor, ch5::ESCAPE1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.dialogue);
        // Each row gets a fresh chapter, so an id or talk used up by one row cannot affect the
        // next.
        ch5* c = enter_checkpoint(0);
        // Ending these two talks by hand takes the place of playing up to them. The row's id has
        // to be set afterwards, or the assertion below stops the test.
        c->on_dialogue_end(context(), &app_data, c->dialogues[ch5::LIRENNETOBEL1]);
        c->on_dialogue_end(context(), &app_data, c->dialogues[ch5::OSZLAN2]);
        c->on_trigger(context(), &app_data, stranger());
        EXPECT_FALSE(c->dialogue_active);
        // Copied before firing, because the field is null afterwards and the second firing needs
        // the same record.
        c_scene_position_trigger* const id = c->*row.id;
        ASSERT_TRUE(id);
        c->on_trigger(context(), &app_data, id);
        EXPECT_EQ(nullptr, c->*row.id);
        EXPECT_TRUE(c->dialogue_active);
        EXPECT_EQ(c->dialogues[row.dialogue], c->dialogue);
        // The talk has to be over before the id is fired again; otherwise dialogue_active would
        // still be true from the first time and the last check would prove nothing.
        ASSERT_TRUE(finish_dialogue());
        c->on_trigger(context(), &app_data, id);
        EXPECT_FALSE(c->dialogue_active) << "the same id again";
        leave();
    }
}

TEST_F(c_application_state_game_ch5_test, the_speech_trigger_locks_input_and_the_talk_waits_for_lirenne_to_stop)
{
    ch5* c = enter_checkpoint(0);
    c->on_dialogue_end(context(), &app_data, c->dialogues[ch5::LIRENNETOBEL1]);
    c_scene_position_trigger* const id = c->trigger_speech;
    ASSERT_TRUE(id);
    c->on_trigger(context(), &app_data, id);
    EXPECT_EQ(nullptr, c->trigger_speech);
    EXPECT_TRUE(c->input_locked);
    EXPECT_TRUE(c->awaiting_speech_arrival);
    EXPECT_NE(C_SCENE_CHARACTER_ACTION_NONE, c->lirenne->action) << "she walks to the speech point";
    c->step_speech_arrival(context(), &app_data);
    EXPECT_FALSE(c->dialogue_active) << "still walking";
    // Stands in for her arrival. The step looks at whether she still has an action, so dropping
    // the order is enough to let the talk start, wherever she is standing.
    c->lirenne->cancel_action();
    c->step_speech_arrival(context(), &app_data);
    EXPECT_TRUE(c->dialogue_active);
    EXPECT_EQ(c->dialogues[ch5::OSZLAN1], c->dialogue);
    EXPECT_FALSE(c->awaiting_speech_arrival);
}

TEST_F(c_application_state_game_ch5_test, the_capture_goes_black_moves_the_pair_to_the_cells_and_fades_back)
{
    ch5* c = enter_checkpoint(0);
    ASSERT_TRUE(c->capture_guard && c->oszlan && state->title_backdrop);
    // The capture uses the title card's backdrop for its black screen, so the card must be
    // finished first or its own showing would mix with the visibility and alpha read below.
    ASSERT_TRUE(wait_for([this]() { return !state->title_showing; }, 2000, "the title card to end"));
    c->on_dialogue_end(context(), &app_data, c->dialogues[ch5::OSZLAN1]);
    EXPECT_TRUE(c->capture_running);
    EXPECT_TRUE(c->input_locked);
    // Reads the fourth colour byte of the backdrop's first vertex, from 0 for clear to 255 for
    // solid.
    auto alpha = [this]() {
        return int(mm_vertex_attribute(state->title_backdrop->quad.buffer->vertices, 0, MM_ATTRIBUTE_COLOR)[3]);
    };
    auto near = [c](c_scene_character_object* who, const char* name) {
        const mm_vec3 d = who->position - c->get_position(mm_string(name));
        return mm_vec3_dot(d, d) < 0.01f;
    };
    struct moment {
        unsigned tick;
        bool shown;
        int alpha; // -1: not looked at
    };
    // Pairs of neighbouring ticks pin each change: the black appears at 401, starts fading after
    // 700 and is hidden at 1000. The values fit a linear fade over 300 ticks cut to a whole
    // number: at 701, 255 * 299 / 300 = 254.15 gives 254; at 999, 255 / 300 = 0.85 gives 0 while
    // the backdrop is still shown.
    const moment moments[] = {{1, false, -1},   {400, false, -1}, {401, true, 255}, {410, true, 255},
                              {699, true, 255}, {700, true, 255}, {701, true, 254}, {999, true, 0},
                              {1000, false, 0}, {1200, false, 0}};
    // Counts steps across all the moments, so each row runs only the difference from the last,
    // such as nine steps from 401 to 410. The rows must therefore stay in rising order.
    unsigned t = 0;
    for (const moment& m : moments) {
        while (t < m.tick) {
            c->step_capture(context(), &app_data);
            ++t;
        }
        SCOPED_TRACE(m.tick);
        EXPECT_EQ(m.shown, state->title_backdrop->visible);
        if (m.alpha >= 0) {
            EXPECT_EQ(m.alpha, alpha());
        }
        EXPECT_TRUE(c->input_locked);
        EXPECT_TRUE(c->capture_running);
        if (m.tick == 1) {
            EXPECT_TRUE(near(c->capture_guard, "wp_guard_1"));
        }
        if (m.tick == 410) {
            EXPECT_TRUE(near(c->tobel, "cell_tobel"));
            EXPECT_TRUE(near(c->lirenne, "cell_lirenne"));
        }
        // Oszlan's type changes on tick 700 itself, the last one at full black, so the swap is not
        // seen. The row for 699 proves it does not come earlier.
        EXPECT_EQ(m.tick >= 700 ? ch5::PASSENGER_TYPE : 11, c->oszlan->type);
        if (m.tick == 700) {
            EXPECT_TRUE(near(c->oszlan, "wp_oszlan_1"));
            EXPECT_TRUE(near(c->capture_guard, "pos_off_screen"));
        }
    }
    EXPECT_FALSE(c->dialogue_active);
    // Step 1201. At 1200 the capture was still running with input locked; this one step ends it,
    // unlocks input and starts the next talk.
    c->step_capture(context(), &app_data);
    EXPECT_FALSE(c->capture_running);
    EXPECT_FALSE(c->input_locked);
    EXPECT_TRUE(c->dialogue_active);
    EXPECT_EQ(c->dialogues[ch5::OSZLAN2], c->dialogue);
}

TEST_F(c_application_state_game_ch5_test, oszlan_walks_back_and_vanishes_near_his_way_in)
{
    ch5* c = enter_checkpoint(0);
    c->on_dialogue_end(context(), &app_data, c->dialogues[ch5::OSZLAN2]);
    EXPECT_TRUE(c->tobel->playable);
    EXPECT_EQ((std::vector<std::string>{"lirenne", "tobel"}), party_names());
    // Both checks matter: a button can exist on the bar and still be out of use while the bar is
    // suppressed.
    EXPECT_EQ(1u, buttons_of(c->cell_trapdoor->ui_element).size());
    EXPECT_FALSE(bar_of(c->cell_trapdoor->ui_element).is_suppressed);
    const mm_vec3 way_in = c->get_position(mm_string("wp_oszlan_1"));
    // The capture was skipped by ending its talk directly, so Oszlan is put by hand where he would
    // set out from.
    c->place_character(c->oszlan, c->get_position(mm_string("wp_oszlan_2")));
    c->step_oszlan_leaving();
    EXPECT_TRUE(c->oszlan_leaving);
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_WALK_TO, c->oszlan->action) << "back toward his way in";
    // The limit is strict: at 2.0 the squared distance is 4 and he keeps walking, at 1.99 it is
    // 3.9601 and he is moved off screen.
    c->oszlan->position = way_in + mm_vec3{2.0f, 0.0f, 0.0f}; // squared 4
    c->step_oszlan_leaving();
    EXPECT_TRUE(c->oszlan_leaving);
    c->oszlan->position = way_in + mm_vec3{1.99f, 0.0f, 0.0f};
    c->step_oszlan_leaving();
    EXPECT_FALSE(c->oszlan_leaving);
    const mm_vec3 d = c->oszlan->position - c->get_position(mm_string("pos_off_screen"));
    EXPECT_LT(mm_vec3_dot(d, d), 0.01f);
}

// Tobel boards the lift wherever he is when it reaches the roof, then
// follows: runs beyond squared 30, walks beyond 3, else stands.
TEST_F(c_application_state_game_ch5_test, tobel_boards_the_lift_on_arrival_and_follows_lirenne)
{
    ch5* c = enter_checkpoint(0);
    ASSERT_TRUE(c->lift);
    c->on_dialogue_end(context(), &app_data, c->dialogues[ch5::LIRENNETOBEL1]);
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_WALK_TO, c->tobel->action) << "on his way to the lift";
    c->step_lift_arrival();
    EXPECT_TRUE(c->awaiting_lift) << "the lift stands at the ground floor";
    // Puts the lift at the upper floor without riding it. Tobel has not moved since his order, so
    // finding him at the cabin node shows that he is placed there and does not have to arrive on
    // foot.
    c->lift->set_floor(context(), &state->scene.paths, 1);
    c->step_lift_arrival();
    EXPECT_FALSE(c->awaiting_lift);
    EXPECT_TRUE(c->tobel_following);
    EXPECT_TRUE(c->lift->cabin_element->button_bar.is_suppressed);
    c_scene_path_node* cabin = state->scene.paths.find_node(mm_string("lift1"));
    const mm_vec3 d = c->tobel->position - cabin->position;
    EXPECT_LT(mm_vec3_dot(d, d), 0.01f);

    // Squared distances: 6 gives 36, above 30, so he runs; 2 gives 4, above 3, so he walks; 1.5
    // gives 2.25, so he stands. The standing row comes last on purpose, as it also shows that the
    // walk ordered by the row before is dropped.
    const struct {
        float distance;
        int32_t action;
    } rows[] = {
        {6.0f, C_SCENE_CHARACTER_ACTION_RUN_TO},
        {2.0f, C_SCENE_CHARACTER_ACTION_WALK_TO},
        {1.5f, C_SCENE_CHARACTER_ACTION_NONE},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.distance);
        c->lirenne->position = c->tobel->position + mm_vec3{row.distance, 0.0f, 0.0f};
        c->step_tobel_following();
        EXPECT_EQ(row.action, c->tobel->action);
    }
}

TEST_F(c_application_state_game_ch5_test, machinerydestruct1_needs_both_within_ten_of_the_cargo)
{
    ch5* c = enter_checkpoint(1);
    if (!c->cargo)
        GTEST_SKIP() << "the crane hall's props are not made yet";
    const mm_vec3 cargo = c->cargo->target->transform.position;
    c->lirenne->position = cargo;
    c->tobel->position = cargo + mm_vec3{10.0f, 0.0f, 0.0f};
    // Asking is not free of effects: a yes also saves checkpoint 2 and removes the machinery's
    // buttons. The refusal is therefore tested first, and must leave the checkpoint at 1. Lirenne
    // stands on the cargo, so Tobel alone decides: 10.0 is too far, 9.9 is near enough.
    EXPECT_FALSE(c->can_start_dialogue(context(), &app_data, c->dialogues[ch5::MACHINERYDESTRUCT1]));
    EXPECT_EQ(1, app_data.save_data.current_checkpoint);
    c->tobel->position = cargo + mm_vec3{9.9f, 0.0f, 0.0f};
    EXPECT_TRUE(c->can_start_dialogue(context(), &app_data, c->dialogues[ch5::MACHINERYDESTRUCT1]));
    EXPECT_EQ(2, app_data.save_data.current_checkpoint);
    EXPECT_TRUE(buttons_of(c->points[ch5::POI_IMPORTANT_MACHINERY]->element).empty());
}

TEST_F(c_application_state_game_ch5_test, the_alarm_sounds_for_2000_ticks_and_is_offered_again)
{
    ch5* c = enter_checkpoint(2);
    ASSERT_TRUE(c->alarm_light && c->alarm_loop);
    c_scene_position_trigger* const first = c->trigger_fire_alarm;
    ASSERT_TRUE(first) << "replayed from the sabotage talk's end";
    EXPECT_TRUE(c->alarm_loop->muted);
    c->on_trigger(context(), &app_data, first);
    EXPECT_EQ(nullptr, c->trigger_fire_alarm);
    EXPECT_FALSE(c->alarm_loop->muted);
    EXPECT_TRUE(buttons_of(c->points[ch5::POI_FIRE_ALARM]->element).empty());
    c->step_alarm(context());
    // The light follows the ticks left, and after the first step 1999 remain. The sine swings it
    // between 1.7 and 41.7.
    EXPECT_FLOAT_EQ(21.7f + 20.0f * sinf(0.25f * 1999.0f), c->alarm_light->intensity);
    // Counts from 1 because one step is already done: 1998 more make 1999, with the alarm still
    // sounding. The step after the loop is number 2000, which mutes it, rests the light at 1.7 and
    // makes a new trigger.
    for (int i = 1; i < 1999; ++i)
        c->step_alarm(context());
    EXPECT_FALSE(c->alarm_loop->muted);
    EXPECT_EQ(nullptr, c->trigger_fire_alarm);
    c->step_alarm(context());
    EXPECT_TRUE(c->alarm_loop->muted);
    EXPECT_FLOAT_EQ(1.7f, c->alarm_light->intensity);
    ASSERT_TRUE(c->trigger_fire_alarm);
    EXPECT_EQ(1u, buttons_of(c->points[ch5::POI_FIRE_ALARM]->element).size());
    // The new alarm record must not be one of the valves' records, or a single trigger would
    // answer for both.
    for (c_scene_position_trigger* valve : c->trigger_valves)
        EXPECT_NE(valve, c->trigger_fire_alarm);
}

// Seeded: orders at evacuation ticks 31, 62, ..., 589, the end at 601; a
// worker exactly midway goes right, each to his own spot by the exit; a
// second alarm sends nobody.
TEST_F(c_application_state_game_ch5_test, the_first_alarm_sends_the_workers_to_the_nearer_exit)
{
    ch5* c = enter_checkpoint(2);
    ASSERT_FALSE(c->workers.count() == 0);
    const float middle = (c->exit_left.x + c->exit_right.x) * 0.5f;
    // Old orders are dropped so that any action found later comes from the evacuation, and every
    // worker stands at equal distance from both exits to force the tie.
    for (uint32_t i = 0; i < c->workers.count(); ++i) {
        c->workers[i]->cancel_action();
        c->workers[i]->position.x = middle;
    }
    mm_srand(5);
    c->on_trigger(context(), &app_data, c->trigger_fire_alarm);
    std::vector<unsigned> orders;
    // Collects the tick of each order by watching the field change. Orders come every 31 ticks: 19
    // * 31 = 589 is the last, since the next, 620, would fall after the end at 601.
    while (c->workers_leaving) {
        const unsigned before = c->last_evacuation_order;
        c->step_evacuation();
        if (c->last_evacuation_order != before)
            orders.push_back(c->last_evacuation_order);
    }
    EXPECT_EQ(601u, c->evacuation_ticks);
    ASSERT_EQ(19u, orders.size());
    EXPECT_EQ(31u, orders.front());
    EXPECT_EQ(589u, orders.back());
    for (uint32_t i = 0; i < c->workers.count(); ++i) {
        c_scene_character_object* worker = c->workers[i];
        EXPECT_NE(C_SCENE_CHARACTER_ACTION_NONE, worker->action);
        EXPECT_LT(std::fabs(c->exit_right.x - worker->goal.x), 2.5f) << "midway goes right";
        // Each pair is compared once. Together with the 2.5 limit this leaves a strip 5 wide,
        // where nine spots 0.6 apart take 4.8 and a tenth would not fit; more workers would need
        // other numbers.
        for (uint32_t j = 0; j < i; ++j)
            EXPECT_GE(std::fabs(c->workers[j]->goal.x - worker->goal.x), 0.6f) << "two bound for one spot";
    }

    // Cleared again, so that an action seen at the end could only come from the second alarm.
    for (uint32_t i = 0; i < c->workers.count(); ++i)
        c->workers[i]->cancel_action();
    // Runs the first alarm out. The trigger is null while it sounds and is made again only at its
    // end, so the second firing below depends on this loop.
    for (int i = 0; i < ch5::ALARM_TICKS; ++i)
        c->step_alarm(context());
    c->on_trigger(context(), &app_data, c->trigger_fire_alarm);
    EXPECT_FALSE(c->alarm_loop->muted);
    c->step_evacuation();
    EXPECT_FALSE(c->workers_leaving);
    for (uint32_t i = 0; i < c->workers.count(); ++i)
        EXPECT_EQ(C_SCENE_CHARACTER_ACTION_NONE, c->workers[i]->action) << "nobody is sent twice";
}

TEST_F(c_application_state_game_ch5_test, an_alarm_without_workers_still_sounds)
{
    ch5* c = enter_checkpoint(2);
    c->workers.clear();
    c->on_trigger(context(), &app_data, c->trigger_fire_alarm);
    EXPECT_FALSE(c->alarm_loop->muted);
    // Goes well past the end at 601, so the order ticks pass with an empty list too. The
    // evacuation must still finish, and the last order stays at 0 because none was given.
    for (int i = 0; i < 700; ++i)
        c->step_evacuation();
    EXPECT_FALSE(c->workers_leaving);
    EXPECT_EQ(0u, c->last_evacuation_order);
}

TEST_F(c_application_state_game_ch5_test, the_title_reads_act_chapter_and_name_on_three_lines)
{
    ch5* c = enter_checkpoint(6);
    mm_string text;
    c->show_title(context(), &app_data, &text);
    const c_local_table& table = app_data.local_table;
    // Built from the loaded table rather than written out, so the test checks the order of the
    // parts and the line breaks, whatever the wording.
    const std::string expected = std::string(table.get_text("LOC_TITLE_ACT2").data()) + "\n" +
                                 table.get_text("LOC_TITLE_CHAPTER5").data() + "\n" +
                                 table.get_text("LOC_TITLE_CH5").data();
    EXPECT_EQ(expected, std::string(text.data()));
}

} // namespace

// The hotel chapter on the level builder's "htl": entering at every
// checkpoint, the lift that breaks on its way to floor 3 and its repair,
// who may start which talk from where, Tobel's call, the bellhop the
// objective follows and Kovrin's bodyguards.
#include "tests/game/chapters/c_chapter_driver_fixture.h"
#include "tests/game/chapters/c_chapter_marker_check_fixture.h"

#include "game/chapters/ch3/c_application_state_game_ch3.h"
#include "game/play/c_scene_ui_button_chat.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/play/c_scene_ui_element_status.h"
#include "game/records/c_save_data.h"
#include "game/ui/c_ui_element_objective.h"
#include "game/world/c_scene.h"
#include "game/world/c_scene_shot.h"
#include "game/world/characters/c_scene_character_alert.h"
#include "game/world/characters/c_scene_character_body.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/doors/c_scene_door_object.h"
#include "game/world/machinery/c_scene_lift.h"
#include "platform/system/mm_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

typedef c_application_state_game_ch3 ch3;

const int32_t LEVEL = 3;

float distance(const mm_vec3& a, const mm_vec3& b)
{
    const mm_vec3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

} // namespace

class c_application_state_game_ch3_test : public c_chapter_driver_test {
protected:
    ch3* enter_chapter(int32_t checkpoint)
    {
        ch3* chapter = new ch3;
        enter_at(chapter, LEVEL, checkpoint);
        return chapter;
    }

    // The dialogue sequences a bar's chat buttons offer, in order.
    static std::vector<c_dialogue_sequence*> talks_of(c_scene_ui_element* element)
    {
        std::vector<c_dialogue_sequence*> talks;
        for (c_scene_ui_button* b : buttons_of(element))
            if (c_scene_ui_button_chat* chat = dynamic_cast<c_scene_ui_button_chat*>(b))
                talks.push_back(chat->dialogue);
        return talks;
    }

    static bool offers(c_scene_ui_element* element, c_dialogue_sequence* talk)
    {
        for (c_dialogue_sequence* t : talks_of(element))
            if (t == talk)
                return true;
        return false;
    }

    static bool suppressed(c_scene_door_object* door)
    {
        return static_cast<c_scene_ui_element_multibox*>(door->ui_element)->button_bar.is_suppressed;
    }

    static size_t cabin_buttons(c_scene_lift* lift) { return buttons_of(lift->cabin_element).size(); }

    bool in_party(c_scene_character_object* c) const
    {
        for (auto* n = state->party.head(); n; n = n->next)
            if (n->payload == c)
                return true;
        return false;
    }

    // Brask, Tobel and Lirenne placed on the lift base, or all but one.
    void stand_on_lift_base(ch3* chapter, c_scene_character_object* left_out)
    {
        const mm_vec3 base = chapter->points[ch3::P_LIFT_BASE]->position;
        const float offsets[3] = {-0.75f, 0.0f, 0.75f};
        c_scene_character_object* const all[3] = {chapter->brask, chapter->tobel, chapter->lirenne};
        for (int i = 0; i < 3; ++i)
            chapter->place_character(all[i], all[i] == left_out ? base + mm_vec3{-5.0f, 0.0f, 0.0f}
                                                                : base + mm_vec3{offsets[i], 0.0f, 0.0f});
    }

    // One frame of the whole window, drawn and read back as draw_frame
    // does; written as name.ppm when MM_CHAPTER_FRAMES names a folder.
    std::vector<uint8_t> saved_frame(const std::string& name)
    {
        const int width = WINDOW_WIDTH;
        const int height = WINDOW_HEIGHT;
        std::vector<uint8_t> rows = draw_frame(width, height);
        if (const char* folder = std::getenv("MM_CHAPTER_FRAMES")) {
            FILE* f = std::fopen((std::string(folder) + "/" + name + ".ppm").c_str(), "wb");
            if (f) {
                std::fprintf(f, "P6 %d %d 255\n", width, height);
                for (int y = height - 1; y >= 0; --y)
                    std::fwrite(&rows[size_t(y) * width * 3], 1, size_t(width) * 3, f);
                std::fclose(f);
            }
        }
        return rows;
    }

    void end_talk(ch3* chapter, ch3::dialogue_id id)
    {
        chapter->on_dialogue_end(context(), &app_data, chapter->dialogues[id]);
    }
};

TEST_F(c_application_state_game_ch3_test, every_checkpoint_enters_with_every_name_and_text_found)
{
    for (int32_t checkpoint = 0; checkpoint <= 6; ++checkpoint) {
        SCOPED_TRACE(checkpoint);
        ch3* chapter = enter_chapter(checkpoint);
        EXPECT_EQ(printed.find("unable to find"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("LOC string not found"), std::string::npos) << printed;
        step(2);
        for (int i = 0; i < ch3::DIALOGUE_COUNT; ++i)
            EXPECT_NE(chapter->dialogues[i], nullptr) << ch3::dialogue_names[i];
        EXPECT_GE(chapter->bodyguards.count(), 2u);
        // Tobel stays away at the observatory from checkpoint 2 on.
        const bool tobel_away = checkpoint >= 2;
        EXPECT_EQ(in_party(chapter->tobel), !tobel_away);
        if (tobel_away) {
            EXPECT_LT(distance(chapter->tobel->position, chapter->get_position(mm_string("cp_observatory_t"))),
                      2.5f);
        }
        EXPECT_EQ(suppressed(chapter->doors[ch3::DOOR_GATE_1]), checkpoint < 2);
        EXPECT_EQ(suppressed(chapter->doors[ch3::DOOR_GATE_2]), checkpoint < 5);
        EXPECT_EQ(chapter->intro_trigger != nullptr, checkpoint == 0);
        EXPECT_EQ(chapter->lift_repaired, checkpoint >= 2);
        EXPECT_EQ(chapter->bellhop->type, ch3::PASSENGER_TYPE);
        leave();
    }
}

TEST_F(c_application_state_game_ch3_test, resuming_at_the_breakdown_leaves_the_lift_broken_with_the_repair_offered)
{
    ch3* chapter = enter_chapter(1);
    step(3);
    EXPECT_EQ(chapter->lift->current_floor, ch3::BREAK_FLOOR);
    EXPECT_EQ(chapter->lift->target, nullptr);
    EXPECT_TRUE(chapter->lift_broken);
    EXPECT_EQ(cabin_buttons(chapter->lift), 0u);
    for (uint32_t i = 0; i < chapter->lift->floors.count(); ++i)
        EXPECT_TRUE(buttons_of(chapter->lift->floors[i].element).empty());
    EXPECT_EQ(talks_of(chapter->points[ch3::P_BROKEN_LIFT]->element),
              std::vector<c_dialogue_sequence*>{chapter->dialogues[ch3::D_LIFTOBSERVATION]});
    EXPECT_TRUE(offers(chapter->points[ch3::P_ELEVATOR_TOOLBOX]->element, chapter->dialogues[ch3::D_TOOLS1]));
    EXPECT_TRUE(offers(chapter->points[ch3::P_ELEVATOR_SWITCHBOX]->element, chapter->dialogues[ch3::D_TOOLS2]));
}

TEST_F(c_application_state_game_ch3_test, the_floor_3_button_sends_the_lift_only_with_all_three_on_the_base_and_it_breaks_at_2)
{
    ch3* chapter = enter_chapter(0);
    end_talk(chapter, ch3::D_DIALOGUE1);
    ASSERT_NE(chapter->lift_trigger, nullptr);
    c_scene_position_trigger* const id = chapter->lift_trigger;

    stand_on_lift_base(chapter, chapter->lirenne);
    chapter->current_character->overhead_element->status.timer = 0;
    chapter->on_trigger(context(), &app_data, id);
    EXPECT_EQ(chapter->lift->target, nullptr);
    EXPECT_GT(chapter->current_character->overhead_element->status.timer, 0);
    EXPECT_FALSE(buttons_of(chapter->points[ch3::P_LIFT_BASE]->element).empty());

    // The same id, a second and a third time.
    chapter->on_trigger(context(), &app_data, id);
    stand_on_lift_base(chapter, nullptr);
    chapter->on_trigger(context(), &app_data, id);
    ASSERT_NE(chapter->lift->target, nullptr);
    EXPECT_EQ(chapter->lift->target_floor, ch3::CALLED_FLOOR);
    EXPECT_FALSE(suppressed(chapter->doors[ch3::DOOR_SIS01]));

    step();
    EXPECT_EQ(chapter->lift->target_floor, ch3::BREAK_FLOOR);
    EXPECT_EQ(chapter->lift->target, &chapter->lift->floors[ch3::BREAK_FLOOR]);
    EXPECT_TRUE(chapter->lift_redirected);

    ASSERT_TRUE(wait_for([&] { return chapter->dialogue_active; }, 3000, "the lift to break"));
    EXPECT_EQ(chapter->dialogue, chapter->dialogues[ch3::D_DIALOGUE2]);
    EXPECT_EQ(chapter->lift->current_floor, ch3::BREAK_FLOOR);
    EXPECT_TRUE(chapter->lift_broken);
    EXPECT_FALSE(chapter->lift_redirected);
    c_save_data saved;
    ASSERT_TRUE(read_saved(&saved));
    EXPECT_EQ(saved.current_checkpoint, 1);

    // Broken: the arrival's buttons are gone, and stay gone.
    ASSERT_TRUE(finish_dialogue());
    for (int i = 0; i < 3; ++i) {
        step();
        EXPECT_EQ(cabin_buttons(chapter->lift), 0u);
    }
}

TEST_F(c_application_state_game_ch3_test, the_repair_needs_tobel_and_both_readings_in_either_order)
{
    const ch3::dialogue_id orders[2][2] = {{ch3::D_TOOLS1, ch3::D_TOOLS2}, {ch3::D_TOOLS2, ch3::D_TOOLS1}};
    for (const auto& order : orders) {
        SCOPED_TRACE(order[0]);
        ch3* chapter = enter_chapter(1);
        step();
        for (c_scene_character_object* other : {chapter->brask, chapter->lirenne}) {
            chapter->current_character = other;
            for (ch3::dialogue_id talk : {ch3::D_TOOLS1, ch3::D_TOOLS2, ch3::D_LIFTOBSERVATION2}) {
                other->overhead_element->status.timer = 0;
                EXPECT_FALSE(chapter->can_start_dialogue(context(), &app_data, chapter->dialogues[talk]));
                EXPECT_GT(other->overhead_element->status.timer, 0);
            }
        }
        chapter->current_character = chapter->tobel;
        for (ch3::dialogue_id talk : order) {
            EXPECT_FALSE(offers(chapter->points[ch3::P_BROKEN_LIFT]->element,
                                chapter->dialogues[ch3::D_LIFTOBSERVATION2]));
            ASSERT_TRUE(chapter->can_start_dialogue(context(), &app_data, chapter->dialogues[talk]));
            end_talk(chapter, talk);
        }
        EXPECT_TRUE(buttons_of(chapter->points[ch3::P_ELEVATOR_TOOLBOX]->element).empty());
        EXPECT_EQ(talks_of(chapter->points[ch3::P_BROKEN_LIFT]->element),
                  std::vector<c_dialogue_sequence*>{chapter->dialogues[ch3::D_LIFTOBSERVATION2]});

        ASSERT_TRUE(chapter->can_start_dialogue(context(), &app_data, chapter->dialogues[ch3::D_LIFTOBSERVATION2]));
        end_talk(chapter, ch3::D_LIFTOBSERVATION2);
        EXPECT_FALSE(chapter->lift_broken);
        EXPECT_TRUE(chapter->lift_repaired);
        ASSERT_TRUE(wait_for([&] { return chapter->lift->target == nullptr; }, 600, "the lift to settle"));
        step();
        EXPECT_EQ(chapter->lift->current_floor, ch3::BREAK_FLOOR);
        EXPECT_EQ(cabin_buttons(chapter->lift), chapter->lift->floors.count() - 1);
        EXPECT_TRUE(offers(chapter->points[ch3::P_LIBRARY]->element, chapter->dialogues[ch3::D_DIALOGUE3]));
        leave();
    }
}

TEST_F(c_application_state_game_ch3_test, a_resumed_lift_called_to_3_goes_there_and_keeps_the_later_checkpoint)
{
    ch3* chapter = enter_chapter(4);
    // As "dialogue8" saved it in play.
    chapter->save_checkpoint(context(), &app_data, 4);
    step();
    chapter->lift->call(context(), ch3::CALLED_FLOOR, &chapter->scene.paths, &chapter->scene.audio);
    ASSERT_TRUE(wait_for([&] { return chapter->lift->target == nullptr; }, 3000, "the lift to arrive"));
    step(2);
    EXPECT_EQ(chapter->lift->current_floor, ch3::CALLED_FLOOR);
    EXPECT_FALSE(chapter->lift_broken);
    EXPECT_FALSE(chapter->dialogue_active);
    EXPECT_GT(cabin_buttons(chapter->lift), 0u);
    c_save_data saved;
    ASSERT_TRUE(read_saved(&saved));
    EXPECT_EQ(saved.current_checkpoint, 4);
}

TEST_F(c_application_state_game_ch3_test, shared_talks_start_only_from_strictly_within_their_distance)
{
    ch3* chapter = enter_chapter(2);
    step();
    const struct {
        ch3::dialogue_id talk;
        ch3::point_id point; // POINT_COUNT: the library position
        float brask_at, lirenne_at, tobel_at;
        bool starts;
    } cases[] = {
        {ch3::D_DIALOGUE6, ch3::P_POS_HOTEL_DOOR, 7.9f, 7.9f, 0.0f, true},
        {ch3::D_DIALOGUE6, ch3::P_POS_HOTEL_DOOR, 1.0f, 8.0f, 0.0f, false},
        {ch3::D_DIALOGUE7, ch3::P_GUESTBOOK, 6.0f, 1.0f, 0.0f, false},
        {ch3::D_DIALOGUE7, ch3::P_GUESTBOOK, 5.9f, 1.0f, 0.0f, true},
        {ch3::D_DIALOGUE5, ch3::P_HOTEL_SIGN, 4.9f, 5.0f, 0.0f, false},
        {ch3::D_DIALOGUE3, ch3::POINT_COUNT, 1.0f, 1.0f, 5.0f, false},
        {ch3::D_DIALOGUE3, ch3::POINT_COUNT, 1.0f, 1.0f, 4.9f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ch3::dialogue_names[c.talk]);
        const mm_vec3 at = c.point == ch3::POINT_COUNT ? chapter->library_position : chapter->points[c.point]->position;
        chapter->brask->position = at + mm_vec3{c.brask_at, 0.0f, 0.0f};
        chapter->lirenne->position = at + mm_vec3{-c.lirenne_at, 0.0f, 0.0f};
        chapter->tobel->position = at + mm_vec3{0.0f, 0.0f, c.tobel_at};
        chapter->current_character->overhead_element->status.timer = 0;
        EXPECT_EQ(chapter->can_start_dialogue(context(), &app_data, chapter->dialogues[c.talk]), c.starts);
        EXPECT_EQ(chapter->current_character->overhead_element->status.timer > 0, !c.starts);
    }
}

// The optional looks are not story talks: played to their end, they leave
// the objective showing where it was.
TEST_F(c_application_state_game_ch3_test, optional_looks_leave_the_objective_showing)
{
    ch3* chapter = enter_chapter(2);
    step();
    ASSERT_TRUE(chapter->objective->active);
    const mm_vec3 goal = chapter->objective->goal;
    const ch3::dialogue_id looks[] = {ch3::D_LIFTOBSERVATION, ch3::D_BUILDINGFACADE, ch3::D_ARCHIVEOBS,
                                      ch3::D_OBSERVATORY,     ch3::D_HOTELROOM,      ch3::D_KOVRINROOM,
                                      ch3::D_ARBOREUM,        ch3::D_CHAPELOBS,      ch3::D_MAUSOLEUM};
    for (ch3::dialogue_id look : looks) {
        SCOPED_TRACE(ch3::dialogue_names[look]);
        chapter->start_dialogue(context(), &app_data, chapter->dialogues[look]);
        EXPECT_TRUE(chapter->objective->active);
        ASSERT_TRUE(finish_dialogue());
        EXPECT_TRUE(chapter->objective->active);
        EXPECT_FLOAT_EQ(goal.x, chapter->objective->goal.x);
        EXPECT_FLOAT_EQ(goal.y, chapter->objective->goal.y);
    }
}

TEST_F(c_application_state_game_ch3_test, only_brask_is_offered_the_hotel_room)
{
    ch3* chapter = enter_chapter(0);
    const std::vector<c_scene_ui_button*> buttons = buttons_of(chapter->points[ch3::P_HOTELROOM]->element);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_TRUE(buttons[0]->is_bound);
    EXPECT_EQ(buttons[0]->character_type, ch3::BRASK_TYPE);
    EXPECT_FALSE(buttons_of(chapter->points[ch3::P_ARBOREUM]->element)[0]->is_bound);
}

TEST_F(c_application_state_game_ch3_test, tobel_calls_on_tick_601_after_the_library)
{
    ch3* chapter = enter_chapter(1);
    step();
    end_talk(chapter, ch3::D_LIFTOBSERVATION2);
    end_talk(chapter, ch3::D_DIALOGUE3);
    EXPECT_FALSE(in_party(chapter->tobel));
    step(600);
    EXPECT_FALSE(offers(chapter->tobel->overhead_element, chapter->dialogues[ch3::D_DIALOGUE4]));
    step();
    EXPECT_TRUE(offers(chapter->tobel->overhead_element, chapter->dialogues[ch3::D_DIALOGUE4]));
    EXPECT_FALSE(chapter->waiting_for_tobel);
}

TEST_F(c_application_state_game_ch3_test, the_objective_and_chat_button_follow_the_bellhop_until_his_talk)
{
    ch3* chapter = enter_chapter(4);
    ASSERT_TRUE(chapter->bellhop_follow);
    ASSERT_NE(chapter->bellhop_chat_button, nullptr);
    const mm_vec3 start = chapter->bellhop->position;
    step(200);
    const mm_vec3 now = chapter->bellhop->position;
    EXPECT_GT(distance(now, start), 0.5f) << "the bellhop walks his beat";
    EXPECT_FLOAT_EQ(chapter->objective->goal.x, now.x);
    EXPECT_FLOAT_EQ(chapter->objective->goal.y, now.y + ch3::OBJECTIVE_RAISE);
    EXPECT_FLOAT_EQ(chapter->bellhop_chat_button->position.x, now.x);

    chapter->brask->position = now + mm_vec3{1.0f, 0.0f, 0.0f};
    chapter->lirenne->position = now + mm_vec3{-1.0f, 0.0f, 0.0f};
    ASSERT_TRUE(chapter->can_start_dialogue(context(), &app_data, chapter->dialogues[ch3::D_DIALOGUE9]));
    EXPECT_FALSE(chapter->bellhop_follow);
    EXPECT_EQ(chapter->bellhop_chat_button, nullptr);
    c_save_data saved;
    ASSERT_TRUE(read_saved(&saved));
    EXPECT_EQ(saved.current_checkpoint, 5);
}

TEST_F(c_application_state_game_ch3_test, with_no_bodyguard_alive_kovrin_offers_the_real_talk_on_the_next_tick)
{
    ch3* chapter = enter_chapter(6);
    EXPECT_TRUE(offers(chapter->kovrin->overhead_element, chapter->dialogues[ch3::D_DIALOGUE11A]));
    for (uint32_t i = 0; i < chapter->bodyguards.count(); ++i)
        chapter->bodyguards[i]->dead = true;
    step();
    EXPECT_EQ(talks_of(chapter->kovrin->overhead_element),
              std::vector<c_dialogue_sequence*>{chapter->dialogues[ch3::D_DIALOGUE11]});
    EXPECT_FALSE(chapter->kovrin_waiting);
}

TEST_F(c_application_state_game_ch3_test, the_alarm_scatters_the_bodyguards_round_kovrin_and_the_objective_takes_them_in_turn)
{
    ch3* chapter = enter_chapter(6);
    step();
    mm_srand(7);
    end_talk(chapter, ch3::D_DIALOGUE11A);
    const mm_vec3 kovrin = chapter->kovrin->position;
    for (uint32_t i = 0; i < chapter->bodyguards.count(); ++i) {
        c_scene_character_object* guard = chapter->bodyguards[i];
        EXPECT_EQ(guard->alert_level, C_SCENE_CHARACTER_ALERT_SUSPICIOUS);
        EXPECT_EQ(guard->action, C_SCENE_CHARACTER_ACTION_INVESTIGATE);
        EXPECT_GE(guard->last_known_point.x, kovrin.x - ch3::BODYGUARD_SCATTER);
        EXPECT_LE(guard->last_known_point.x, kovrin.x + ch3::BODYGUARD_SCATTER);
        EXPECT_FLOAT_EQ(guard->last_known_point.y, kovrin.y);
    }
    for (uint32_t i = 0; i < chapter->bodyguards.count(); ++i) {
        step();
        EXPECT_FLOAT_EQ(chapter->objective->goal.x, chapter->bodyguards[i]->position.x);
        chapter->bodyguards[i]->dead = true;
    }
    step();
    EXPECT_FALSE(chapter->bodyguard_objective);
    EXPECT_FLOAT_EQ(chapter->objective->goal.x, chapter->kovrin->position.x);
    EXPECT_FLOAT_EQ(chapter->objective->goal.y, chapter->kovrin->position.y + ch3::OBJECTIVE_RAISE);
}

namespace {

// Kovrin's x plus an offset, less his x, is the offset to within this.
const float ROUNDING = 1e-4f;
// The hand item a guard shoots with.
const int32_t PISTOL = 1;
const uint32_t LCG_MULTIPLIER = 214013u;
const uint32_t LCG_INCREMENT = 2531011u;

// A seed whose first two draws are first and second: the generator's state
// after the first draw carries first in bits 16 to 30, so only its other 17
// bits are searched, and the step is undone with the multiplier's inverse.
uint32_t seed_for_draws(int first, int second)
{
    uint32_t inverse = LCG_MULTIPLIER;
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - LCG_MULTIPLIER * inverse;
    for (uint32_t free_bits = 0; free_bits < (1u << 17); ++free_bits) {
        const uint32_t state = (free_bits >> 16) << 31 | uint32_t(first) << 16 | (free_bits & 0xFFFFu);
        if (int(((state * LCG_MULTIPLIER + LCG_INCREMENT) >> 16) & 0x7FFF) == second)
            return (state - LCG_INCREMENT) * inverse;
    }
    return 0;
}

} // namespace

// The bodyguards the confrontation alarms look round clear of Kovrin, on
// their own side of him, and their shots at a party member spare him.
// Every draw is checked for where it sends a guard; the ends and the
// middle of the draw's range are walked, both guards at once, with the
// party down in the crypt out of their sight, and from where each guard
// stops he fires at a party member on his side of Kovrin, nearer than
// Kovrin, just past himself, and at the confrontation's reach.
TEST_F(c_application_state_game_ch3_test, alarmed_bodyguards_stop_clear_of_kovrin_and_their_shots_spare_him)
{
    ch3* chapter = enter_chapter(6);
    step();
    c_scene_character_object* const kovrin = chapter->kovrin;
    const mm_vec3 kovrin_at = kovrin->position;
    const uint32_t guard_count = chapter->bodyguards.count();
    ASSERT_EQ(guard_count, 2u);
    std::vector<mm_vec3> posts;
    for (uint32_t i = 0; i < guard_count; ++i)
        posts.push_back(chapter->bodyguards[i]->position);
    ASSERT_LT(posts[0].x, kovrin_at.x);
    ASSERT_GT(posts[1].x, kovrin_at.x);

    for (const mm_vec3& post : posts) {
        const float side = post.x < kovrin_at.x ? -1.0f : 1.0f;
        int wrong = 0;
        int first_wrong = -1;
        for (int draw = 0; draw <= MM_RAND_MAX; ++draw) {
            const float off = (ch3::bodyguard_lookout_x(kovrin_at.x, post.x, draw) - kovrin_at.x) * side;
            if (!(off >= ch3::BODYGUARD_CLEARANCE - ROUNDING && off <= ch3::BODYGUARD_SCATTER + ROUNDING)) {
                first_wrong = first_wrong < 0 ? draw : first_wrong;
                ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << "draws that send the guard from " << post.x << " too near Kovrin, too far or past "
                            << "him, the first " << first_wrong;
    }

    const c_scene_path_node* crypt = chapter->scene.paths.find_node(mm_string("crypt_west"));
    ASSERT_NE(crypt, nullptr);
    chapter->place_character(chapter->brask, crypt->position + mm_vec3{1.0f, 0.0f, 0.0f});
    chapter->place_character(chapter->lirenne, crypt->position + mm_vec3{2.0f, 0.0f, 0.0f});

    const int rows[][2] = {
        {0, MM_RAND_MAX}, {MM_RAND_MAX, 0}, {1, MM_RAND_MAX - 1}, {MM_RAND_MAX / 2, MM_RAND_MAX / 2 + 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "draws " << row[0] << ", " << row[1]);
        for (uint32_t i = 0; i < guard_count; ++i) {
            c_scene_character_object* guard = chapter->bodyguards[i];
            chapter->place_character(guard, posts[i]);
            guard->cancel_action();
            guard->alert_level = C_SCENE_CHARACTER_ALERT_CALM;
            guard->awareness = 0.0f;
            guard->speed = 0.0f;
        }
        const uint32_t seed = seed_for_draws(row[0], row[1]);
        mm_srand(seed);
        ASSERT_EQ(mm_rand(), row[0]);
        ASSERT_EQ(mm_rand(), row[1]);
        mm_srand(seed);
        end_talk(chapter, ch3::D_DIALOGUE11A);

        // Each guard's nearest to Kovrin on his way, and where he stopped
        // to look round (he stays there once he has looked).
        std::vector<float> nearest(guard_count, 1e9f);
        std::vector<bool> stopped(guard_count, false);
        std::vector<int32_t> highest(guard_count, C_SCENE_CHARACTER_ALERT_CALM);
        auto all_stopped = [&] {
            bool all = true;
            for (uint32_t i = 0; i < guard_count; ++i) {
                c_scene_character_object* guard = chapter->bodyguards[i];
                const float d = distance(guard->position, kovrin_at);
                nearest[i] = d < nearest[i] ? d : nearest[i];
                highest[i] = guard->alert_level > highest[i] ? guard->alert_level : highest[i];
                if (guard->action == C_SCENE_CHARACTER_ACTION_INVESTIGATE && guard->action_stage == 2)
                    stopped[i] = true;
                all = all && stopped[i];
            }
            return all;
        };
        int budget = 4000;
        while (!all_stopped() && --budget > 0)
            step();
        ASSERT_GT(budget, 0) << "the guards to stop and look round, at " << chapter->bodyguards[0]->position.x
                             << " and " << chapter->bodyguards[1]->position.x;

        for (uint32_t i = 0; i < guard_count; ++i) {
            c_scene_character_object* guard = chapter->bodyguards[i];
            SCOPED_TRACE(guard->name.data());
            EXPECT_EQ(highest[i], C_SCENE_CHARACTER_ALERT_SUSPICIOUS) << "he saw the party";
            EXPECT_GE(nearest[i], 1.0f + 0.5f) << "a step and his braking from Kovrin, all the way";
            const float side = guard->position.x < kovrin_at.x ? -1.0f : 1.0f;
            const float stop = std::fabs(guard->position.x - kovrin_at.x);
            EXPECT_LE(stop, ch3::BODYGUARD_SCATTER + 0.1f);
            const mm_vec3 stopped_at = guard->position;
            // The pistol drawn where he stands, as an alarm has it.
            guard->wanted_item = PISTOL;
            int draws = 200;
            while ((guard->visual.held_item != PISTOL ||
                    guard->visual.draw_phase != c_scene_character_visual::DRAW_PHASE_DONE) &&
                   --draws > 0)
                step();
            ASSERT_GT(draws, 0) << "the pistol drawn";
            for (float reach : {0.5f, stop + 0.5f, 4.9f}) {
                SCOPED_TRACE(reach);
                // A party member of nobody's story, made for the shot.
                c_scene_character_object* target = chapter->scene.characters.create(kovrin->walker.node);
                ASSERT_NE(target, nullptr);
                target->faction = c_scene_faction::party;
                target->type = 1;
                chapter->place_character(target, kovrin_at + mm_vec3{side * reach, 0.0f, 0.0f});
                const mm_vec3 chest = target->position + mm_vec3{0.0f, 1.5f, 0.0f};
                int aims = 200;
                while (!guard->aim_at(chest) && --aims > 0) {
                }
                ASSERT_GT(aims, 0);
                // The muzzle stands where a frame last posed the arm.
                guard->visual.prepare_draw(context(), guard->walker.facing, guard->position);
                mm_srand(seed);
                c_scene_shot_list shots;
                guard->fire(context(), &chapter->scene.muzzle_flashes, &chapter->scene.audio, &chapter->scene.noise,
                            &shots);
                chapter->scene.characters.trace_shots(context(), &chapter->scene, &chapter->scene.audio, shots);
                EXPECT_TRUE(target->dead) << "the shot from " << stopped_at.x << " missed its mark at "
                                          << target->position.x;
                ASSERT_FALSE(kovrin->dead) << "shot from " << stopped_at.x << " at " << target->position.x
                                           << ", Kovrin at " << kovrin_at.x;
            }
        }
        // The shots' noise is heard and gone before the next alarm.
        step();
    }
}

// The alarm rung with the pair standing beside Kovrin in the open, either
// side of him, both bodyguards up or the west one down: the guards come,
// see the pair and fire at them, their shots passing Kovrin, so he
// outlives every shot; a fallen member fails the chapter.
TEST_F(c_application_state_game_ch3_test, kovrin_outlives_every_alarm_wherever_the_pair_stands)
{
    struct row {
        float brask_off;
        float lirenne_off;
        bool west_guard_up;
    } rows[] = {
        {-1.0f, -1.8f, false}, {-0.8f, -2.5f, false}, {-1.5f, -4.0f, false},
        {1.2f, 2.5f, false},   {-1.0f, -1.8f, true},  {1.5f, 3.0f, true},
    };
    const int STEPS = 2400;
    party_deaths_fail = false;
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "Brask at Kovrin " << r.brask_off << ", Lirenne " << r.lirenne_off
                                        << (r.west_guard_up ? ", both guards up" : ", the west one down"));
        // Every row enters afresh: a member shot in the last one is gone
        // with his marks.
        ch3* chapter = enter_chapter(6);
        ASSERT_TRUE(wait_for([&] { return !chapter->title_showing; }, 600, "the title card to end"));
        c_scene_character_object* const kovrin = chapter->kovrin;
        ASSERT_EQ(chapter->bodyguards.count(), 2u);
        if (!r.west_guard_up)
            chapter->bodyguards[0]->kill(context(), &chapter->scene.audio);
        chapter->place_character(chapter->brask, kovrin->position + mm_vec3{r.brask_off, 0.0f, 0.0f});
        chapter->place_character(chapter->lirenne, kovrin->position + mm_vec3{r.lirenne_off, 0.0f, 0.0f});
        mm_srand(1188);
        end_talk(chapter, ch3::D_DIALOGUE11A);

        int shots = 0;
        int step = 0;
        int32_t highest = C_SCENE_CHARACTER_ALERT_CALM;
        for (; step < STEPS && !(chapter->brask->dead && chapter->lirenne->dead) && !kovrin->dead; ++step) {
            for (uint32_t i = 0; i < chapter->bodyguards.count(); ++i) {
                const c_scene_character_object* guard = chapter->bodyguards[i];
                shots += guard->frames_since_shot == 0;
                highest = guard->dead || guard->alert_level < highest ? highest : guard->alert_level;
            }
            tick();
        }
        EXPECT_FALSE(kovrin->dead) << "at step " << step << " after " << shots << " shots";
        EXPECT_GT(shots, 0) << "the guards fired at the pair; the highest alert " << highest << ", the east one at "
                            << chapter->bodyguards[1]->position.x << ", Brask at " << chapter->brask->position.x
                            << ", Lirenne at " << chapter->lirenne->position.x << ", Kovrin at "
                            << kovrin->position.x;
        EXPECT_EQ(chapter->brask->dead || chapter->lirenne->dead, chapter->failed);
    }
}

// Kovrin's place in the street at checkpoint 6, with a member or the pair
// round him and the alarm rung: both bodyguards up, or the west one down.
// The level is loaded once; each row brings everyone back to life where
// the checkpoint has them and places the members afresh.
class c_ch3_alarm_round_kovrin : public c_application_state_game_ch3_test {
protected:
    void SetUp() override
    {
        c_application_state_game_ch3_test::SetUp();
        party_deaths_fail = false;
        chapter = enter_chapter(6);
        ASSERT_TRUE(wait_for([&] { return !chapter->title_showing; }, 600, "the title card to end"));
        kovrin_at = chapter->kovrin->position;
        ASSERT_EQ(chapter->bodyguards.count(), 2u);
        for (uint32_t i = 0; i < 2; ++i)
            posts[i] = chapter->bodyguards[i]->position;
        ASSERT_LT(posts[0].x, kovrin_at.x);
        ASSERT_GT(posts[1].x, kovrin_at.x);
        const c_scene_path_node* crypt_node = chapter->scene.paths.find_node(mm_string("crypt_west"));
        ASSERT_NE(crypt_node, nullptr);
        crypt = crypt_node->position;
    }

    // Alive, still, calm and doing nothing, with the pistol away.
    static void revive(c_scene_character_object* c)
    {
        c->cancel_action();
        c->dead = false;
        c->death_frames = 0;
        c->speed = 0.0f;
        c->route_plan.clear();
        c->turn_pending = false;
        c->turn_before_route = false;
        c->alert_level = C_SCENE_CHARACTER_ALERT_CALM;
        c->awareness = 0.0f;
        c->think_delay = 0;
        c->wanted_item = 0;
        c->frames_since_shot = 1000;
        c->crouch_timer = 0;
        c->visual.held_item = 0;
        c->visual.draw_phase = c_scene_character_visual::DRAW_PHASE_DONE;
        c->visual.aim = c_scene_character_visual::AIM_LEVEL;
        c->visual.anim_state = C_SCENE_CHARACTER_ANIM_IDLE;
        c->visual.phase = 0;
    }

    // Everyone back, the guards at their posts (the west one felled unless
    // west_up), Brask and Lirenne where the row has them (null: in the
    // crypt, out of the guards' sight).
    void start_row(const float* brask_off, const float* lirenne_off, bool west_up)
    {
        for (c_scene_character_object* c : {chapter->brask, chapter->lirenne, chapter->kovrin,
                                             chapter->bodyguards[0], chapter->bodyguards[1]})
            revive(c);
        chapter->place_character(chapter->kovrin, kovrin_at);
        for (uint32_t i = 0; i < 2; ++i)
            chapter->place_character(chapter->bodyguards[i], posts[i]);
        if (!west_up)
            chapter->bodyguards[0]->kill(context(), &chapter->scene.audio);
        chapter->place_character(chapter->brask, brask_off ? kovrin_at + mm_vec3{*brask_off, 0.0f, 0.0f}
                                                           : crypt + mm_vec3{1.0f, 0.0f, 0.0f});
        chapter->place_character(chapter->lirenne, lirenne_off ? kovrin_at + mm_vec3{*lirenne_off, 0.0f, 0.0f}
                                                               : crypt + mm_vec3{2.0f, 0.0f, 0.0f});
        chapter->scene.noise.clear();
        chapter->failed = false;
        chapter->fail_ticks = 0;
        state->current_character = chapter->brask;
    }

    ch3* chapter = nullptr;
    mm_vec3 kovrin_at;
    mm_vec3 posts[2];
    mm_vec3 crypt;
};

// Brask alone (Lirenne down in the crypt) or the pair at every placement
// round Kovrin within 2.0, 0.5 apart: behind him from a guard, right beside
// him and in front, both bodyguards up and the west one down; and the
// places where Brask hid behind Kovrin from the east guard while he ran up
// and stood inside Brask, never firing. Every member in the street stands
// in a guard's line and is shot, past Kovrin if need be; Kovrin lives; no
// guard ever comes to rest inside anyone, nor after the last member has
// fallen; and the chapter has failed exactly while a member lies dead.
TEST_F(c_ch3_alarm_round_kovrin, every_member_round_kovrin_is_shot_and_kovrin_never_is)
{
    const int STEPS = 2400;
    const int AFTER_FALL_STEPS = 300;
    const float offsets[] = {-2.0f, -1.5f, -1.0f, -0.5f, 0.5f, 1.0f, 1.5f, 2.0f};
    struct row {
        float brask;
        float lirenne;
        bool pair;
        bool west_up;
    };
    std::vector<row> rows;
    for (bool west_up : {false, true}) {
        for (float b : offsets)
            rows.push_back({b, 0.0f, false, west_up});
        // Two members never stand inside each other.
        for (float b : offsets)
            for (float l : offsets)
                if (l - b >= 1.0f)
                    rows.push_back({b, l, true, west_up});
    }
    for (float b : {-0.65f, -0.9f})
        rows.push_back({b, 0.0f, false, false});
    rows.push_back({-0.65f, -1.3f, true, false});
    // The pair as a player left them behind him, the east guard coming to
    // look where they fell.
    rows.push_back({-0.7f, -1.3f, true, false});

    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "Brask at Kovrin " << r.brask << ", Lirenne "
                                        << (r.pair ? std::to_string(r.lirenne) : std::string("in the crypt"))
                                        << (r.west_up ? ", both guards up" : ", the west one down"));
        start_row(&r.brask, r.pair ? &r.lirenne : nullptr, r.west_up);
        mm_srand(1188);
        end_talk(chapter, ch3::D_DIALOGUE11A);

        c_scene_character_object* const brask = chapter->brask;
        c_scene_character_object* const lirenne = chapter->lirenne;
        c_scene_character_object* const kovrin = chapter->kovrin;
        std::string inside;
        int failed_wrongly = -1;
        int step = 0;
        // Watched on after the last member falls, while the guards come to
        // look at where he stood.
        int after = 0;
        for (; step < STEPS && !kovrin->dead && after < AFTER_FALL_STEPS; ++step) {
            after += brask->dead && (!r.pair || lirenne->dead);
            tick();
            if (failed_wrongly < 0 && chapter->failed != (brask->dead || lirenne->dead))
                failed_wrongly = step;
            for (uint32_t i = 0; i < 2 && inside.empty(); ++i) {
                const c_scene_character_object* guard = chapter->bodyguards[i];
                if (guard->dead || guard->moving || guard->speed >= 0.001f)
                    continue;
                for (auto* n = chapter->scene.characters.objects.head(); n; n = n->next) {
                    const c_scene_character_object* other = n->payload;
                    if (other != guard && !other->dead &&
                        c_scene_character_body::stand_inside(guard->position, other->position))
                        inside = testing::PrintToString(guard->position.x) + " inside " + other->name.data() +
                                 " at " + testing::PrintToString(other->position.x) + ", step " +
                                 std::to_string(step);
                }
            }
        }
        EXPECT_FALSE(kovrin->dead) << "at step " << step;
        EXPECT_TRUE(brask->dead) << "Brask at " << brask->position.x << " never shot in " << step << " steps";
        if (r.pair)
            EXPECT_TRUE(lirenne->dead) << "Lirenne at " << lirenne->position.x << " never shot in " << step
                                       << " steps";
        EXPECT_TRUE(inside.empty()) << "a guard at rest at " << inside;
        EXPECT_EQ(failed_wrongly, -1) << "the chapter's failure and the members' deaths disagree";
    }
}

// Brask 0.65, 0.90 or 1.20 east of Kovrin, his pistol aimed at the chest
// of the east bodyguard looking round Kovrin: the world's own trace of his shot meets the guard,
// never Kovrin standing behind Brask, and the chapter goes on.
TEST_F(c_ch3_alarm_round_kovrin, a_members_shot_east_never_meets_kovrin_behind_him)
{
    for (float off : {0.65f, 0.9f, 1.2f}) {
        SCOPED_TRACE(off);
        start_row(&off, nullptr, true);
        c_scene_character_object* const brask = chapter->brask;
        c_scene_character_object* const guard = chapter->bodyguards[1];
        // The east guard come to look round Kovrin, as the alarm sends him.
        chapter->place_character(guard, kovrin_at + mm_vec3{ch3::BODYGUARD_SCATTER, 0.0f, 0.0f});
        tick();
        const mm_vec3 chest = guard->position + mm_vec3{0.0f, 1.5f, 0.0f};
        c_scene_shot_list shots;
        c_scene_shot* shot = shots.add();
        shot->shooter = brask;
        shot->origin = brask->position + mm_vec3{0.5f, 1.4f, 0.0f};
        const mm_vec3 d = chest - shot->origin;
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        shot->direction = {d.x / length, d.y / length, 0.0f};
        mm_vec3 hit_point;
        EXPECT_EQ(chapter->scene.characters.first_in_line_of_fire(*shot, &hit_point), guard);
        chapter->scene.characters.trace_shots(context(), &chapter->scene, &chapter->scene.audio, shots);
        tick();
        EXPECT_TRUE(guard->dead);
        EXPECT_FALSE(chapter->kovrin->dead);
        EXPECT_FALSE(chapter->failed);
    }
}

// The west bodyguard down and the alarm rung with the pair beside Kovrin on
// either side of him: Lirenne is sent down into the crypt at once and Brask
// some 3 s later, walking. Both reach it out of the east one's sight as he
// comes to Kovrin.
TEST_F(c_application_state_game_ch3_test, the_pair_reaches_the_crypt_unseen_from_either_side_of_kovrin)
{
    const int LATE_TICKS = 190;
    const float side_offsets[][2] = {{-1.8f, -1.0f}, {-4.0f, -1.5f}, {1.8f, 1.0f}};
    for (const auto& offsets : side_offsets) {
        SCOPED_TRACE(testing::Message() << "Lirenne at Kovrin " << offsets[0] << ", Brask " << offsets[1]);
        ch3* chapter = enter_chapter(6);
        ASSERT_TRUE(wait_for([&] { return !chapter->title_showing; }, 600, "the title card to end"));
        c_scene_character_object* const kovrin = chapter->kovrin;
        chapter->bodyguards[0]->kill(context(), &chapter->scene.audio);
        c_scene_character_object* const guard = chapter->bodyguards[1];
        chapter->place_character(chapter->lirenne, kovrin->position + mm_vec3{offsets[0], 0.0f, 0.0f});
        chapter->place_character(chapter->brask, kovrin->position + mm_vec3{offsets[1], 0.0f, 0.0f});
        mm_srand(1188);
        end_talk(chapter, ch3::D_DIALOGUE11A);

        const c_scene_path_node* crypt = chapter->scene.paths.find_node(mm_string("crypt_west"));
        ASSERT_NE(crypt, nullptr);
        const float street_y = kovrin->position.y;
        int32_t highest = guard->alert_level;
        auto watch = [&] {
            highest = guard->alert_level > highest ? guard->alert_level : highest;
            return chapter->brask->position.y < street_y - 2.0f && chapter->lirenne->position.y < street_y - 2.0f;
        };
        chapter->lirenne->walk_to(crypt->position + mm_vec3{1.0f, 0.0f, 0.0f});
        for (int i = 0; i < LATE_TICKS; ++i) {
            watch();
            tick();
        }
        chapter->brask->walk_to(crypt->position + mm_vec3{2.5f, 0.0f, 0.0f});
        ASSERT_TRUE(wait_for(watch, 3000, "both down in the crypt"));
        EXPECT_EQ(highest, C_SCENE_CHARACTER_ALERT_SUSPICIOUS)
            << "the guard saw the pair, from " << guard->position.x;
    }
}

// Brask chosen down in the crypt, Lirenne come to its floor: Brask's name
// tag and the objective's arrow over Lirenne are drawn where the crypt is
// seen, under the street's slab, not on the street above them; and the
// tag's pixels show in the frame.
TEST_F(c_application_state_game_ch3_test, markers_of_figures_in_the_crypt_show_under_the_street)
{
    ch3* chapter = enter_chapter(6);
    // The title card is over.
    state->title_ticks = 1000;
    step();
    const c_scene_path_node* crypt = chapter->scene.paths.find_node(mm_string("crypt_west"));
    ASSERT_NE(crypt, nullptr);
    chapter->place_character(chapter->brask, crypt->position + mm_vec3{1.0f, 0.0f, 0.0f});
    chapter->place_character(chapter->lirenne, crypt->position + mm_vec3{4.0f, 0.0f, 0.0f});
    chapter->lirenne->cancel_action();
    chapter->lirenne_walking = true;
    ASSERT_TRUE(select(chapter->brask->name.data()));
    step(10);
    ASSERT_TRUE(state->objective->active);
    c_scene_ui_element_status& tag = chapter->brask->overhead_element->status;
    tag.set_text(context(), mm_string("Brask"));
    step(40);
    ASSERT_EQ(255, tag.box.alpha);
    load_queued();
    render();

    const int width = WINDOW_WIDTH;
    const int height = WINDOW_HEIGHT;
    const std::vector<uint8_t> rows = saved_frame("ch3_crypt_markers");

    // The crypt is seen between its floor and the lower edge of the
    // street slab's near face, in window rows from the top.
    const float slab_bottom = 5.5f;
    const float slab_near_z = -2.0f;
    const mm_vec3 feet = chapter->lirenne->position;
    int unused = 0, slab_row = 0, floor_row = 0;
    ASSERT_TRUE(pixel_of({feet.x, slab_bottom, slab_near_z}, &unused, &slab_row));
    ASSERT_TRUE(pixel_of(feet, &unused, &floor_row));

    struct rect {
        const char* what;
        int left, top, right, bottom;
    };
    const c_scene_ui_rect tag_area = tag.box.area(tag.transform.position);
    rect tag_rect = {"the name tag", 0, 0, 0, 0};
    ASSERT_TRUE(pixel_of({tag_area.left, tag_area.top, tag_area.z}, &tag_rect.left, &tag_rect.top));
    ASSERT_TRUE(pixel_of({tag_area.right, tag_area.bottom, tag_area.z}, &tag_rect.right, &tag_rect.bottom));
    // The objective's arrow and label, from HUD units (-aspect..aspect
    // across, -1..1 up) to window pixels.
    const c_ui_element_objective& pin = *state->objective;
    const float aspect = context()->aspect;
    auto hud_rect = [&](const char* what, float cx, float cy, float half_w, float half_h) {
        return rect{what, int((cx - half_w) / aspect * 0.5f * width + 0.5f * width),
                    int((1.0f - (cy + half_h)) * 0.5f * height),
                    int((cx + half_w) / aspect * 0.5f * width + 0.5f * width),
                    int((1.0f - (cy - half_h)) * 0.5f * height)};
    };
    const rect arrow_rect = hud_rect("the objective's arrow", pin.x, pin.y, pin.width / 2.0f, pin.height / 2.0f);
    const rect label_rect = hud_rect("the objective's label", pin.x + pin.label_offset.x, pin.y + pin.label_offset.y,
                                     pin.label.width / 2.0f, pin.box_height / 2.0f);

    for (const rect& r : {tag_rect, arrow_rect, label_rect}) {
        SCOPED_TRACE(r.what);
        EXPECT_GT(r.top, slab_row) << "under the slab's edge";
        EXPECT_LT(r.bottom, floor_row) << "over the crypt's floor";
        // Drawn over the scene: light pixels (the white words or arrow)
        // show inside the rect.
        int light = 0;
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, height); ++y)
            for (int x = std::max(r.left, 0); x < std::min(r.right, width); ++x) {
                const uint8_t* p = &rows[(size_t(height - 1 - y) * width + size_t(x)) * 3];
                light += p[0] > 200 && p[1] > 200 && p[2] > 200 ? 1 : 0;
            }
        EXPECT_GT(light, 20);
    }
}

// After the confrontation Lirenne walks down into the crypt, whose low
// ceiling leaves no room over her head: her talk button and the
// objective's arrow and label stand beside her and beside Brask, wherever
// he stands by her, never on a head or on the button.
TEST_F(c_application_state_game_ch3_test, markers_over_lirenne_in_the_crypt_stand_beside_her_and_brask)
{
    ch3* chapter = enter_chapter(6);
    state->title_ticks = 1000;
    for (uint32_t i = 0; i < chapter->bodyguards.count(); ++i)
        chapter->bodyguards[i]->dead = true;
    step();
    end_talk(chapter, ch3::D_DIALOGUE11);
    ASSERT_TRUE(wait_for([&] { return !chapter->lirenne_walking; }, 3000, "Lirenne in the crypt"));
    ASSERT_TRUE(select(chapter->brask->name.data()));
    c_chapter_marker_check check([this](const mm_vec3& point, int* x, int* y) { return pixel_of(point, x, y); },
                                 WINDOW_WIDTH, WINDOW_HEIGHT);
    const mm_vec3 lirenne = chapter->lirenne->position;
    // Brask's place east of her.
    const float beside[] = {0.65f, 1.0f, 2.0f, -0.65f, -1.0f};
    for (float dx : beside) {
        SCOPED_TRACE(testing::Message() << "Brask at Lirenne " << dx);
        chapter->place_character(chapter->brask, lirenne + mm_vec3{dx, 0.0f, 0.0f});
        step(120);
        ASSERT_TRUE(state->objective->active);
        for (const std::string& v : check.violations(*state, "in the crypt"))
            ADD_FAILURE() << v;
        EXPECT_GT(check.under_floor, 0);
        if (std::getenv("MM_CHAPTER_FRAMES")) {
            load_queued();
            render();
            saved_frame("ch3_crypt_lirenne_brask_" + std::to_string(int(std::lround(dx * 100.0f))));
        }
    }
}

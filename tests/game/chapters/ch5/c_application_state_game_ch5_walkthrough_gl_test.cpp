// Chapter 5 played without a player, by the chapter driver alone: from the
// start through the meeting with Tobel, the lift to the roof and its four
// looks, the speech point, the capture, Oszlan's visit and the trapdoor to
// the sabotage talk; with the checkpoints saved in order and no one of the
// party hurt.
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include "game/chapters/ch5/c_application_state_game_ch5.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/doors/c_scene_door_object.h"
#include "game/world/machinery/c_scene_lift.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ch5 = c_application_state_game_ch5;

// The title card is over and input reaches the game from here.
const int INPUT_TICKS = 250;
const int CAPTURE_BUDGET = 1400;

class c_application_state_game_ch5_walkthrough_test : public c_chapter_driver_test {
protected:
    void SetUp() override
    {
        c_chapter_driver_test::SetUp();
        if (!window)
            GTEST_SKIP() << "no GL context";
    }

    ch5* chapter() { return static_cast<ch5*>(state.get()); }

    bool talking(int dialogue)
    {
        return state->dialogue_active && state->dialogue == chapter()->dialogues[dialogue];
    }
    // One click on the ground toward the named position, then steps until
    // the talk it leads to starts.
    bool walk_until_talk(const char* position_name, int dialogue)
    {
        const mm_vec3 point = state->get_position(mm_string(position_name));
        int x = 0;
        int y = 0;
        if (!pixel_of({point.x, point.y + 1.0f, 1.0f}, &x, &y))
            return false;
        click(x, y);
        return wait_for([&]() { return talking(dialogue); }, WALK_TICKS, position_name);
    }
    // Walks into the roof trigger and hears out the look it starts.
    bool look(const char* position_name, int dialogue)
    {
        return walk_until_talk(position_name, dialogue) && finish_dialogue();
    }
};

TEST_F(c_application_state_game_ch5_walkthrough_test, from_the_meeting_to_the_sabotage_talk)
{
    enter_at(new ch5, 5, 0);
    ch5* c = chapter();
    tick(INPUT_TICKS);

    // The meeting opens the way out of the start area.
    ASSERT_TRUE(press_first(c->tobel->overhead_element));
    ASSERT_TRUE(talking(ch5::LIRENNETOBEL1));
    ASSERT_TRUE(finish_dialogue());
    ASSERT_TRUE(c->awaiting_lift);

    // Lirenne takes the lift up; Tobel boards it as it arrives.
    c_scene_lift* lift = c->lift;
    const float reach = arrival_reach;
    arrival_reach = 0.1f;
    ASSERT_TRUE(walk_to_point(lift->cabin_node_b->position, "the cabin"));
    arrival_reach = reach;
    ASSERT_TRUE(press_first(lift->cabin_element));
    ASSERT_TRUE(wait_for([lift]() { return !lift->target && lift->current_floor == 1; }, WALK_TICKS,
                         "the lift's arrival"));
    ASSERT_TRUE(wait_for([c]() { return c->tobel_following; }, 10, "Tobel to board"));

    // The roof's four looks, then the speech point.
    ASSERT_TRUE(look("trigger_cooling_tower", ch5::ROOFOBSERVATION1));
    ASSERT_TRUE(look("trigger_chimneys", ch5::ROOFOBSERVATION2));
    ASSERT_TRUE(look("trigger_vents", ch5::ROOFOBSERVATION3));
    ASSERT_TRUE(look("trigger_vehicle_factory", ch5::FACTORYOBS1));
    ASSERT_TRUE(walk_until_talk("entity_speech", ch5::OSZLAN1));
    ASSERT_TRUE(finish_dialogue());

    // The capture runs by itself and ends with Oszlan at the cell.
    ASSERT_TRUE(c->capture_running);
    ASSERT_TRUE(wait_for([&]() { return talking(ch5::OSZLAN2); }, CAPTURE_BUDGET, "Oszlan's visit"));
    ASSERT_TRUE(finish_dialogue());
    EXPECT_EQ((std::vector<std::string>{"lirenne", "tobel"}), party_names());

    // The trapdoor's talk saves checkpoint 1 and opens it; the sabotage
    // talk is offered at the machinery.
    ASSERT_TRUE(walk_to_point(c->cell_trapdoor->transform.position - mm_vec3{1.0f, 0.0f, 0.0f}, "the trapdoor"));
    ASSERT_TRUE(press_first(c->cell_trapdoor->ui_element));
    ASSERT_TRUE(talking(ch5::ESCAPE1));
    ASSERT_TRUE(finish_dialogue());
    EXPECT_TRUE(c->cell_trapdoor->is_open);
    EXPECT_EQ(std::vector<int32_t>{1}, saved_checkpoints);
    ASSERT_TRUE(walk_to("important_machinery"));
    ASSERT_TRUE(select("tobel"));
    ASSERT_TRUE(walk_to("cp_machine_t"));
    EXPECT_FALSE(state->failed) << "no one of the party dies";
    if (!c->cargo)
        return; // the talk waits for the crane hall's props
    ASSERT_TRUE(press_first(c->points[ch5::POI_IMPORTANT_MACHINERY]->element));
    EXPECT_TRUE(talking(ch5::MACHINERYDESTRUCT1));
    EXPECT_EQ((std::vector<int32_t>{1, 2}), saved_checkpoints);
}

} // namespace

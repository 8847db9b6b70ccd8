// Chapter 7 played through on the builder's level by the driver alone: the
// intro and building talks, the dome room, Oszlan, the ride with both
// pauses, Oszlan's walk, the last talk and the whole ending.
#include "game/chapters/ch7/c_application_state_game_ch7.h"

#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ch7 = c_application_state_game_ch7;

class c_application_state_game_ch7_walkthrough_test : public c_chapter_driver_test,
                                                    public ::testing::WithParamInterface<uint32_t> {
protected:
    ch7* chapter() { return static_cast<ch7*>(state.get()); }
    c_scene_ui_element* point(ch7::point_id id) { return chapter()->points[id]->element; }

    // Both walked to the named position, in either order; Brask current.
    bool both_to(const char* position)
    {
        for (const char* name : in_any_order<const char*>({"lirenne", "brask"}))
            if (!select(name) || !walk_to(position))
                return false;
        return select("brask");
    }

    bool talk(c_scene_ui_element* element) { return press_first(element) && finish_dialogue(); }

    // A walk into a position trigger: the talk it starts, finished.
    bool walk_into_talk(const char* position)
    {
        return walk_until(state->get_position(position), [this]() { return state->dialogue_active; }, position) &&
               finish_dialogue();
    }
};

} // namespace

TEST_P(c_application_state_game_ch7_walkthrough_test, the_monastery_is_played_to_the_end_of_the_game)
{
    play_seed(GetParam());
    record_doors_at_checkpoints = GetParam() == 0;
    enter_at(new ch7, 7, 0);
    ch7* c = chapter();
    ASSERT_TRUE(wait_for([&]() { return state->title_ticks >= 200; }, 400, "the title card"));

    ASSERT_TRUE(walk_into_talk("trigger_intro"));
    ASSERT_TRUE(walk_into_talk("trigger_building"));
    ASSERT_TRUE(both_to("entity_dome_room"));
    ASSERT_TRUE(talk(point(ch7::DOME_ROOM)));
    EXPECT_EQ((std::vector<std::string>{"brask"}), party_names());

    ASSERT_TRUE(walk_to("entity_oszlan"));
    ASSERT_TRUE(talk(point(ch7::OSZLAN)));
    // Both walk aboard on their own; the car leaves with them.
    ASSERT_TRUE(wait_for([c]() { return c->riding; }, 3000, "the car to leave"));
    ASSERT_TRUE(wait_for([this]() { return state->dialogue_active; }, 3000, "the first pause"));
    EXPECT_EQ(c->dialogues[ch7::CABLECARPAUSE1], state->dialogue);
    ASSERT_TRUE(finish_dialogue());
    ASSERT_TRUE(wait_for([this]() { return state->dialogue_active; }, 3000, "the second pause"));
    EXPECT_EQ(c->dialogues[ch7::CABLECARPAUSE2], state->dialogue);
    ASSERT_TRUE(finish_dialogue());
    ASSERT_TRUE(wait_for([c]() { return c->arrived; }, 3000, "the upper station"));
    EXPECT_FALSE(state->input_locked);

    ASSERT_TRUE(wait_for([c]() { return c->trigger_final != nullptr; }, 3000, "Oszlan at his place"));
    ASSERT_TRUE(walk_to_point(c->oszlan->position, "Oszlan"));
    ASSERT_TRUE(press_first(c->oszlan->overhead_element));
    EXPECT_EQ(c->dialogues[ch7::DIALOGUE5], state->dialogue);
    ASSERT_TRUE(finish_dialogue());
    ASSERT_TRUE(c->ending);
    ASSERT_TRUE(wait_for([this]() { return state->chapter_complete; }, 5000, "the ending"));

    EXPECT_EQ((std::vector<int32_t>{1, 2}), saved_checkpoints);
    tick(321);
    EXPECT_TRUE(app_data.change_state);
    EXPECT_EQ(1, app_data.next_state_id);
    EXPECT_EQ(1, app_data.save_data.current_level);
    EXPECT_EQ(7, app_data.save_data.completed_levels);
    EXPECT_EQ(0, app_data.save_data.current_checkpoint);

    // Played exactly: each checkpoint saved on the way, resumed, has its doors as the play left them.
    if (GetParam() == 0)
        expect_resumed_doors_as_played(7);
}

INSTANTIATE_TEST_SUITE_P(seeds, c_application_state_game_ch7_walkthrough_test,
                         ::testing::ValuesIn(walkthrough_seeds()));

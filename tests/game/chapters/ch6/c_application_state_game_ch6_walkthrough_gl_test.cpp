// Chapter 6 played through on the builder's level by the driver alone: the
// phone, Fennick, the access, the stage talk, the power, a sandbag carried
// onto a lift and taken off it again after its pair has moved, both pairs
// up, the exit, "dialogue5" and the escape.
#include "game/chapters/ch6/c_application_state_game_ch6.h"

#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ch6 = c_application_state_game_ch6;

class c_application_state_game_ch6_walkthrough_test : public c_chapter_driver_test {
protected:
    ch6* chapter() { return static_cast<ch6*>(state.get()); }
    c_scene_ui_element* point(ch6::point_id id) { return chapter()->points[id]->element; }
    c_scene_ui_element* platform_point(int k) { return chapter()->platform(k)->carried_point->element; }

    // Fennick, then Lirenne, walked to the named position; Lirenne current.
    bool both_to(const char* position)
    {
        return select("fennick") && walk_to(position) && select("lirenne") && walk_to(position);
    }

    bool talk(c_scene_ui_element* element) { return press_first(element) && finish_dialogue(); }

    bool pair_still(const c_stage_lift_pair& pair, int budget = 6000)
    {
        return wait_for([&]() { return !pair.first.moving && !pair.second.moving; }, budget, "a lift pair to stop");
    }
};

} // namespace

TEST_F(c_application_state_game_ch6_walkthrough_test, the_opera_is_played_from_the_phone_box_to_the_escape)
{
    enter_at(new ch6, 6, 0);
    ch6* c = chapter();
    // The title card holds the mouse for its first steps.
    ASSERT_TRUE(wait_for([&]() { return state->title_ticks >= 200; }, 400, "the title card"));

    ASSERT_TRUE(talk(point(ch6::PHONE_BOX)));
    ASSERT_TRUE(walk_to("cp_fennick_l"));
    ASSERT_TRUE(talk(point(ch6::FENNICK)));
    ASSERT_TRUE(both_to("entity_access_1"));
    ASSERT_TRUE(talk(point(ch6::ACCESS_1)));
    ASSERT_TRUE(walk_to("entity_access_2"));
    ASSERT_TRUE(press_first(c->doors[ch6::OPH_DOOR_1]->ui_element));
    ASSERT_TRUE(walk_to("opera_obs_1"));
    ASSERT_TRUE(press_first(c->doors[ch6::OPH_DOOR_2]->ui_element));
    ASSERT_TRUE(both_to("lifter_button_1"));
    ASSERT_TRUE(talk(point(ch6::LIFTER_BUTTON_1)));
    ASSERT_TRUE(walk_to("power_switch"));
    ASSERT_TRUE(press_first(point(ch6::POWER_SWITCH)));

    // Lirenne carries sandbag A up to platform 2, which stands high; Fennick
    // stands on platform 1 below: 1.0 against 0.5.
    ASSERT_TRUE(walk_to("sandbag_a"));
    ASSERT_TRUE(press_first(point(ch6::SANDBAG_A)));
    ASSERT_TRUE(c->lirenne_carrying);
    // The mezzanine's landing beside platform 2, where its buttons are made.
    const mm_vec3 beside_platform_2 = {12.5f, 4.0f, 0.0f};
    ASSERT_TRUE(walk_to_point(beside_platform_2, "beside platform 2"));
    ASSERT_TRUE(press_first(platform_point(2)));
    ASSERT_TRUE(c->platform(2)->sandbag_model->visible);
    ASSERT_TRUE(select("fennick") && walk_to_point({10.4f, 0.0f, 0.0f}, "platform 1"));
    ASSERT_TRUE(select("lirenne"));
    ASSERT_TRUE(press_first(point(ch6::LIFTER_BUTTON_2)));
    ASSERT_TRUE(c->pair_a.first.moving);
    ASSERT_TRUE(pair_still(c->pair_a));
    EXPECT_EQ(1, c->platform(1)->at_upper);
    // The sandbag rode down with platform 2, its bubble with it; its button
    // stays where it was made. Seen from the stage, Lirenne climbs back up
    // to take it off again.
    ASSERT_TRUE(walk_to_point({12.5f, 0.0f, 0.0f}, "below platform 2's upper landing"));
    ASSERT_TRUE(press_first(platform_point(2)));
    ASSERT_TRUE(c->lirenne_carrying);
    ASSERT_FALSE(c->platform(2)->sandbag_model->visible);

    // One on each platform of pair two lifts both to the top. A walk ends
    // within reach of its goal, so each goal lies at a platform's far end:
    // the walker then stands at one of the platform's nodes.
    ASSERT_TRUE(walk_to_point({23.3f, 4.0f, 0.0f}, "platform 4"));
    ASSERT_TRUE(select("fennick") && walk_to_point({19.4f, 4.0f, 0.0f}, "platform 3"));
    ASSERT_TRUE(select("lirenne"));
    ASSERT_TRUE(press_first(point(ch6::LIFTER_BUTTON_3)));
    ASSERT_TRUE(pair_still(c->pair_b));
    EXPECT_EQ(1, c->platform(3)->at_upper);
    EXPECT_EQ(1, c->platform(4)->at_upper);

    ASSERT_TRUE(both_to("entity_exit"));
    ASSERT_TRUE(talk(point(ch6::EXIT)));
    ASSERT_TRUE(both_to("entity_kovrin"));
    ASSERT_TRUE(talk(point(ch6::KOVRIN)));
    ASSERT_TRUE(both_to("entity_escape"));
    ASSERT_TRUE(talk(point(ch6::ESCAPE)));
    ASSERT_TRUE(state->chapter_complete);

    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 5}), saved_checkpoints);
    tick(321);
    EXPECT_TRUE(app_data.change_state);
    EXPECT_EQ(3, app_data.next_state_id);
    EXPECT_EQ(7, app_data.save_data.current_level);
    EXPECT_GE(app_data.save_data.completed_levels, 6);
    EXPECT_EQ(0, app_data.save_data.current_checkpoint);
}

// Chapter 6 played through on the builder's level by the driver alone: the
// phone, Fennick, either access, the stage talk, the power, a sandbag carried
// onto a lift and taken off it again after its pair has moved, both pairs
// up, the exit, "dialogue5" and the escape; the looks on the way taken or
// passed by, the inner doors opened by their buttons or on the way through,
// and who walks, carries and rides drawn from the seed.
#include "game/chapters/ch6/c_application_state_game_ch6.h"

#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ch6 = c_application_state_game_ch6;

class c_application_state_game_ch6_walkthrough_test : public c_chapter_driver_test,
                                                    public ::testing::WithParamInterface<uint32_t> {
protected:
    ch6* chapter() { return static_cast<ch6*>(state.get()); }
    c_scene_ui_element* point(ch6::point_id id) { return chapter()->points[id]->element; }
    c_scene_ui_element* platform_point(int k) { return chapter()->platform(k)->carried_point->element; }
    const char* other(const char* name) { return std::string(name) == "lirenne" ? "fennick" : "lirenne"; }

    // Both walked to the named position, in either order; the one who
    // walked last stays current.
    bool both_to(const char* position)
    {
        for (const char* name : in_any_order<const char*>({"lirenne", "fennick"}))
            if (!select(name) || !walk_to(position))
                return false;
        return true;
    }

    bool talk(c_scene_ui_element* element) { return press_first(element) && finish_dialogue(); }

    // A look the chapter leaves optional, taken or passed by as drawn.
    bool maybe_look(ch6::point_id id)
    {
        if (!choose(2))
            return true;
        return walk_to(ch6::POINT_NAMES[id]) && talk(point(id));
    }

    // The current character onto platform k, clicked anywhere on its floor.
    bool board(int k)
    {
        const c_stage_lift* lift = chapter()->platform(k);
        const std::string what = "platform " + std::to_string(k);
        return walk_onto(lift->platform_node_1->position, lift->platform_node_2->position, what.c_str());
    }

    bool pair_still(const c_stage_lift_pair& pair, int budget = 6000)
    {
        return wait_for([&]() { return !pair.first.moving && !pair.second.moving; }, budget, "a lift pair to stop");
    }
};

} // namespace

TEST_P(c_application_state_game_ch6_walkthrough_test, the_opera_is_played_from_the_phone_box_to_the_escape)
{
    play_seed(GetParam());
    record_doors_at_checkpoints = GetParam() == 0;
    enter_at(new ch6, 6, 0);
    ch6* c = chapter();
    // The title card holds the mouse for its first steps.
    ASSERT_TRUE(wait_for([&]() { return state->title_ticks >= 200; }, 400, "the title card"));

    ASSERT_TRUE(talk(point(ch6::PHONE_BOX)));
    for (ch6::point_id look : in_any_order<ch6::point_id>({ch6::STREET_OBS_1, ch6::STREET_OBS_2}))
        ASSERT_TRUE(maybe_look(look));
    ASSERT_TRUE(walk_to("entity_fennick"));
    ASSERT_TRUE(talk(point(ch6::FENNICK)));

    // Either access lets them in; the inner doors open by their buttons or
    // on the way through.
    const ch6::point_id access = choose(2) ? ch6::ACCESS_2 : ch6::ACCESS_1;
    ASSERT_TRUE(both_to(ch6::POINT_NAMES[access]));
    ASSERT_TRUE(talk(point(access)));
    if (choose(2)) {
        ASSERT_TRUE(walk_to("entity_access_2"));
        ASSERT_TRUE(press_first(c->doors[ch6::OPH_DOOR_1]->ui_element));
        ASSERT_TRUE(walk_to("opera_obs_1"));
        ASSERT_TRUE(press_first(c->doors[ch6::OPH_DOOR_2]->ui_element));
    }
    ASSERT_TRUE(maybe_look(ch6::OPERA_OBS_1));
    ASSERT_TRUE(both_to("lifter_button_1"));
    ASSERT_TRUE(talk(point(ch6::LIFTER_BUTTON_1)));
    ASSERT_TRUE(select(choose(2) ? "fennick" : "lirenne"));
    ASSERT_TRUE(walk_to("power_switch"));
    ASSERT_TRUE(press_first(point(ch6::POWER_SWITCH)));

    // One carries a free sandbag up to platform 2, which stands high; the
    // other stands on platform 1 below: 1.0 against 0.5.
    const char* carrier = choose(2) ? "fennick" : "lirenne";
    const ch6::point_id sandbag = choose(2) ? ch6::SANDBAG_B : ch6::SANDBAG_A;
    ASSERT_TRUE(select(carrier));
    ASSERT_TRUE(walk_to(ch6::POINT_NAMES[sandbag]));
    ASSERT_TRUE(press_first(point(sandbag)));
    ASSERT_TRUE(*c->carrying_of(state->current_character));
    // The mezzanine's landing beside platform 2, where its buttons are made.
    const mm_vec3 beside_platform_2 = {12.5f, 4.0f, 0.0f};
    ASSERT_TRUE(walk_to_point(beside_platform_2, "beside platform 2"));
    ASSERT_TRUE(press_first(platform_point(2)));
    ASSERT_TRUE(c->platform(2)->sandbag_model->visible);
    ASSERT_TRUE(select(other(carrier)) && board(1));
    ASSERT_TRUE(select(carrier));
    ASSERT_TRUE(press_first(point(ch6::LIFTER_BUTTON_2)));
    ASSERT_TRUE(c->pair_a.first.moving);
    ASSERT_TRUE(pair_still(c->pair_a));
    EXPECT_EQ(1, c->platform(1)->at_upper);
    // The sandbag rode down with platform 2, its bubble with it; its button
    // stays where it was made. Seen from the stage, the carrier climbs back
    // up to take it off again.
    ASSERT_TRUE(walk_to_point({12.5f, 0.0f, 0.0f}, "below platform 2's upper landing"));
    ASSERT_TRUE(press_first(platform_point(2)));
    ASSERT_TRUE(*c->carrying_of(state->current_character));
    ASSERT_FALSE(c->platform(2)->sandbag_model->visible);

    // One on each platform of pair two, either on either and in either
    // order, lifts both to the top; whoever boarded last calls the lift.
    const int first_platform = 3 + choose(2);
    const std::vector<const char*> boarding = in_any_order<const char*>({"lirenne", "fennick"});
    ASSERT_TRUE(select(boarding[0]) && board(first_platform));
    ASSERT_TRUE(select(boarding[1]) && board(7 - first_platform));
    ASSERT_TRUE(press_first(point(ch6::LIFTER_BUTTON_3)));
    ASSERT_TRUE(c->pair_b.first.moving);
    ASSERT_TRUE(pair_still(c->pair_b));
    EXPECT_EQ(1, c->platform(3)->at_upper);
    EXPECT_EQ(1, c->platform(4)->at_upper);

    ASSERT_TRUE(maybe_look(ch6::OFFICE_OBS_1));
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

    // Played exactly: each checkpoint saved on the way, resumed, has its doors as the play left them.
    if (GetParam() == 0)
        expect_resumed_doors_as_played(6);
}

INSTANTIATE_TEST_SUITE_P(seeds, c_application_state_game_ch6_walkthrough_test,
                         ::testing::ValuesIn(walkthrough_seeds()));

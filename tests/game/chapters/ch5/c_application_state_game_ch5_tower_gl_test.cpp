// The valve room, the fire and the escape on the builder's factory level
// with the whole chapter: the press that sets the tower on fire, the next
// tick's escape, Lirenne passing the tower and the last talk's end; and the
// cart driven by the physics world into the zinc.
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include "game/chapters/ch5/c_application_state_game_ch5.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/c_scene_mesh_model_instance.h"
#include "game/world/c_scene_path_link.h"
#include "game/world/c_scene_path_node.h"
#include "game/world/c_scene_position_flipbook.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/doors/c_scene_door_object.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using ch5 = c_application_state_game_ch5;

// Plays the whole chapter on the real level from its checkpoints, mostly by handing triggers to
// on_trigger as a press would. Closing the first three valves lights the tower, and the next tick
// takes Tobel out of the party and waits for Lirenne to pass. Her passing starts the final talk,
// whose end shuts the tower's paths. Some tests raise a waiting flag by hand and call one step, to
// reach a late stage without playing up to it. The cart test lets the physics run and counts
// ticks.
const int32_t FACTORY_LEVEL = 5;

int button_count(c_scene_ui_element* element)
{
    int count = 0;
    for (auto* n = static_cast<c_scene_ui_element_multibox*>(element)->button_bar.buttons.head(); n; n = n->next)
        ++count;
    return count;
}

// Looks in one direction only, from a to b. A missing link gives false just like a closed one, so
// a caller who cares about the way back has to ask again with the nodes swapped.
bool link_passable(c_scene_path_node* a, c_scene_path_node* b)
{
    c_scene_path_link* link = a->find_link_to(b);
    return link && link->passable;
}

class c_application_state_game_ch5_tower_test : public c_chapter_driver_test {
protected:
    void SetUp() override
    {
        c_chapter_driver_test::SetUp();
        if (!window)
            GTEST_SKIP() << "no GL context";
    }

    ch5* enter_checkpoint(int checkpoint)
    {
        ch5* chapter = new ch5;
        enter_at(chapter, FACTORY_LEVEL, checkpoint);
        return chapter;
    }

    // Compares pointers, so it finds this very character object and not another one of the same
    // type.
    bool in_party(c_scene_character_object* character) const
    {
        for (auto* n = state->party.head(); n; n = n->next)
            if (n->payload == character)
                return true;
        return false;
    }
};

} // namespace

// Separates what the last press does at once, which is fire and stopped fans, from what waits for
// the next tick, which is the party change and the escape button.
TEST_F(c_application_state_game_ch5_tower_test, closing_valves_1_2_3_fires_the_tower_and_tobel_stays_on_the_next_tick)
{
    ch5* c = enter_checkpoint(4);
    ASSERT_TRUE(c->trigger_valve_wheels) << "the end of the valve room's talk is replayed";
    c->on_trigger(context(), &app_data, c->trigger_valve_wheels);
    // The press uses its trigger up: the chapter's pointer is null afterwards, and the valves are
    // active instead.
    EXPECT_EQ(nullptr, c->trigger_valve_wheels);
    ASSERT_TRUE(c->valves_active);
    c->on_trigger(context(), &app_data, c->trigger_valves[0]);
    c->on_trigger(context(), &app_data, c->trigger_valves[1]);
    // With valve 3 still open its pipe keeps water, so two closed valves are not enough for a
    // fire.
    EXPECT_FALSE(c->tower_on_fire);
    c->on_trigger(context(), &app_data, c->trigger_valves[2]);
    EXPECT_TRUE(c->tower_on_fire);
    for (int i = 0; i < ch5::FAN_COUNT; ++i)
        EXPECT_FALSE(c->fan_on[i]) << "fan " << i;
    // Still in the party right after the press; the tick below removes him and makes him
    // unplayable.
    EXPECT_TRUE(in_party(c->tobel));
    EXPECT_EQ(0, button_count(c->points[ch5::POI_ESCAPE_ROAD]->element));

    step(1);
    EXPECT_FALSE(c->valves_active);
    EXPECT_TRUE(c->awaiting_tower_escape);
    EXPECT_TRUE(c->tobel_at_valves);
    EXPECT_FALSE(in_party(c->tobel));
    EXPECT_FALSE(c->tobel->playable);
    EXPECT_EQ(1, button_count(c->points[ch5::POI_ESCAPE_ROAD]->element));
    for (c_scene_position_flipbook* flame : c->flames)
        EXPECT_TRUE(flame && flame->enabled);
    // The valves keep their buttons after the fire.
    EXPECT_EQ(1, button_count(c->valves[0]->marker));
    leave();
}

// Raises the waiting flag by hand, puts Lirenne on the escape point and then just beyond it, and
// afterwards calls the ends of the two final talks directly.
TEST_F(c_application_state_game_ch5_tower_test, lirenne_beyond_the_tower_starts_the_last_talk_whose_end_closes_the_tower)
{
    ch5* c = enter_checkpoint(4);
    c->awaiting_tower_escape = true;
    c->lirenne->position.x = c->tower_escape_point.x;
    c->step_tower_escape(context(), &app_data);
    EXPECT_TRUE(c->awaiting_tower_escape) << "exactly at the escape point";
    EXPECT_NE(c->dialogues[ch5::FINALDIALOGUE], c->dialogue);
    // The comparison is strict, so standing on the point does nothing and a thousandth past it
    // starts the talk.
    c->lirenne->position.x = c->tower_escape_point.x + 0.001f;
    saved_checkpoints.clear();
    c->step_tower_escape(context(), &app_data);
    EXPECT_FALSE(c->awaiting_tower_escape);
    // Checked for null first, because the comparison below would also hold between two null
    // pointers.
    ASSERT_TRUE(c->dialogues[ch5::FINALDIALOGUE]);
    EXPECT_EQ(c->dialogues[ch5::FINALDIALOGUE], c->dialogue);
    tick(1);
    ASSERT_FALSE(saved_checkpoints.empty());
    EXPECT_EQ(5, saved_checkpoints.back());

    ASSERT_TRUE(c->front_door && c->front_door->ui_element);
    auto& door_bar = static_cast<c_scene_ui_element_multibox*>(c->front_door->ui_element)->button_bar;
    // Suppressed by hand, so that the check after the talk sees a real change whatever state the
    // door was in.
    door_bar.is_suppressed = true;
    c->end_finaldialogue(context(), &app_data);
    EXPECT_FALSE(door_bar.is_suppressed);
    // Each pair is asked both ways, since a path link belongs to one direction and both have to be
    // closed.
    for (auto pair : {std::make_pair(c->node_tower_1a, c->node_tower_1b),
                      std::make_pair(c->node_tower_2a, c->node_tower_2b)}) {
        ASSERT_TRUE(pair.first && pair.second);
        EXPECT_FALSE(link_passable(pair.first, pair.second));
        EXPECT_FALSE(link_passable(pair.second, pair.first));
    }
    c->end_finaldialogue2(context(), &app_data);
    EXPECT_TRUE(c->chapter_complete);
    EXPECT_EQ(0, c->complete_ticks);
    leave();
}

// Leaves the cart to the physics world after one press and bounds the number of ticks it needs to
// reach the line.
TEST_F(c_application_state_game_ch5_tower_test, the_rolling_cart_crosses_the_zinc_line_within_its_measured_ticks)
{
    ch5* c = enter_checkpoint(2);
    ASSERT_TRUE(c->cart && c->cart_box && c->trigger_roller == nullptr);
    // The roller button as the drop offers it, then pressed.
    c->awaiting_cargo_pick = c->awaiting_cargo_drop = false;
    // The trigger gets no place or size, because it is handed straight to on_trigger and nobody
    // has to walk into it.
    c->trigger_roller = new c_scene_position_trigger;
    c->scene.positions.triggers.add(c->trigger_roller);
    c->on_trigger(context(), &app_data, c->trigger_roller);
    ASSERT_TRUE(c->cart_rolling);
    ASSERT_TRUE(finish_dialogue()) << "the world waits while the cart's talk is shown";
    const float start_x = c->cart->transform.position.x;
    int ticks = 0;
    // The cap of 2000 ends the loop if the cart gets stuck, and the checks below then fail instead
    // of the test hanging.
    while (c->cart_rolling && ticks < 2000) {
        tick(1);
        ++ticks;
    }
    EXPECT_FALSE(c->cart_rolling);
    EXPECT_GT(c->cart->transform.position.x, c->zinc_line_x);
    // Driven at one unit a second over the 6 units from its place to the
    // line, measured once at 363 ticks.
    EXPECT_FLOAT_EQ(6.0f, c->zinc_line_x - start_x);
    // The measured 363 ticks over 6 units make 60.5 a unit. The bounds allow 8 ticks fewer or 12
    // more, for small shifts in the physics.
    EXPECT_GE(ticks, 355);
    EXPECT_LE(ticks, 375);
    EXPECT_TRUE(c->trigger_crucible);
    leave();
}

// Calls only the waiting step, so nothing else moves Tobel in between. Sixty calls bring the count
// to 60 with him still standing; the 61st sends him off and puts the count back to 0.
TEST_F(c_application_state_game_ch5_tower_test, resumed_after_the_fire_tobel_runs_to_a_valve_once_he_has_stood_61_ticks)
{
    ch5* c = enter_checkpoint(5);
    ASSERT_TRUE(c->tobel_at_valves);
    ASSERT_EQ(C_SCENE_CHARACTER_MOTION_STANDING, c->tobel->motion);
    for (int tick = 0; tick < 60; ++tick)
        c->step_tobel_at_valves();
    EXPECT_EQ(60u, c->tobel_valve_ticks);
    EXPECT_EQ(C_SCENE_CHARACTER_MOTION_STANDING, c->tobel->motion);
    c->step_tobel_at_valves();
    EXPECT_EQ(0u, c->tobel_valve_ticks);
    EXPECT_NE(C_SCENE_CHARACTER_MOTION_STANDING, c->tobel->motion) << "off to a valve";
    c->step_tobel_at_valves();
    EXPECT_EQ(0u, c->tobel_valve_ticks) << "the count waits while he moves";
    leave();
}

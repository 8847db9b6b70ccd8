// Chapter 2 played through without a player, by the chapter driver alone:
// from the docks through every talk of the basement and the equipment
// rooms, Lirenne joining, the lift up to the laboratory and down again, the
// cargo carried to the boat with the crane's held arrows, the valve, the
// boat and the last talk, to chapter 3; with the checkpoints saved in order
// and no one of the party hurt. Under each seed who walks up first, who
// boards the lift first, whether the optional looks are had, and whether
// the cargo or the valve comes first vary.
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include "game/chapters/ch2/c_application_state_game_ch2.h"
#include "game/play/c_scene_ui_button_crane_control.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/doors/c_scene_door_object.h"
#include "game/world/machinery/c_scene_crane.h"
#include "game/world/machinery/c_scene_lift.h"
#include "game/world/c_scene_physics_box.h"

#include <btBulletDynamicsCommon.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ch2 = c_application_state_game_ch2;

// The title card is over and input reaches the game from here.
const int INPUT_TICKS = 250;

class c_application_state_game_ch2_walk_test : public c_chapter_driver_test,
                                           public ::testing::WithParamInterface<uint32_t> {
protected:
    void SetUp() override
    {
        c_chapter_driver_test::SetUp();
        if (!window)
            GTEST_SKIP() << "no GL context";
    }

    ch2* chapter() { return static_cast<ch2*>(state.get()); }

    // The members walk up to the point, in an order drawn from the seed;
    // the last one is current.
    bool bring(std::vector<const char*> members, const mm_vec3& point, const char* what)
    {
        for (const char* member : in_any_order(members))
            if (!select(member) || !walk_to_point(point, what))
                return false;
        return true;
    }
    bool bring_both(const mm_vec3& point, const char* what) { return bring({"brask", "tobel"}, point, what); }
    // Steps until an order given by a click on the way (a button's disc
    // shown over the spot clicked) is carried out.
    bool settle_order()
    {
        return wait_for([this]() { return !state->pending_active; }, WALK_TICKS, "the order given on the way");
    }
    // The talk of the element's button, played where the walker stands,
    // unless a click on the way already asked for it.
    bool talk_here(c_scene_ui_element* element)
    {
        if (!settle_order())
            return false;
        if (!state->dialogue_active &&
            !(press_first(element) &&
              wait_for([this]() { return state->dialogue_active; }, PRESS_TICKS, "the talk")))
            return false;
        return finish_dialogue();
    }
    // The current character opens the gate by its button.
    bool open(int gate)
    {
        c_scene_door_object* door = chapter()->doors[gate];
        return walk_to_point(door->transform.position - mm_vec3{1.5f, 0.0f, 0.0f}, "the gate") && settle_order() &&
               (door->is_open || press_first(door->ui_element)) &&
               wait_for([door]() { return door->is_open; }, PRESS_TICKS, "the gate to open");
    }
    // Everyone clicks somewhere on the cabin's floor, in any order, then
    // the last aboard sends it to the other floor and it arrives.
    bool ride_lift()
    {
        c_scene_lift* lift = chapter()->lift;
        const uint32_t from = lift->current_floor;
        if (!bring({"brask", "tobel", "lirenne"}, lift->reference_node->position, "the lift's cabin"))
            return false;
        return press_first(lift->cabin_element) &&
               wait_for([lift, from]() { return !lift->target && lift->current_floor != from; }, WALK_TICKS,
                        "the lift's arrival");
    }
    mm_vec3 hook() const
    {
        const btVector3 p = static_cast<const ch2*>(state.get())->crane->hook_body->body->getCenterOfMassPosition();
        return {p.x(), p.y(), p.z()};
    }
    // The crane's arrow held until done holds.
    bool hold(int control, const std::function<bool()>& done, const char* what)
    {
        return hold_crane_arrow(chapter()->points[ch2::CRANE_CONTROL]->element, control, done, what);
    }

    // Both leads at the point of interest, then its talk from start to end.
    bool talk_at(int point)
    {
        c_scene_entity_object* entity = chapter()->points[point];
        return bring_both(entity->position, "the talk's place") && talk_here(entity->element);
    }
    // An optional look, had or passed by as the seed draws it: by the
    // named member, or by whoever is current.
    bool look(int point, const char* member = nullptr)
    {
        if (!choose(2))
            return true;
        c_scene_entity_object* entity = chapter()->points[point];
        return (!member || select(member)) && walk_to_point(entity->position, "a look") &&
               talk_here(entity->element);
    }

    // Tobel drives the cargo from the quay onto the boat.
    bool carry_cargo()
    {
        ch2* c = chapter();
        if (!select("tobel") || !walk_to_point(c->points[ch2::CRANE_CONTROL]->position, "the crane's controls"))
            return false;
        const float cargo_x = c->hook_point.x;
        const float boat_x = c->drop_point.x;
        return hold(c_scene_crane::CONTROL_MOVE_RIGHT, [&]() { return hook().x > cargo_x - 0.1f; },
                    "over the cargo") &&
               hold(c_scene_crane::CONTROL_LOWER, [c]() { return c->attached; }, "the cargo hooked") &&
               hold(c_scene_crane::CONTROL_RAISE, [&]() { return hook().y > 2.5f; }, "the cargo lifted") &&
               hold(c_scene_crane::CONTROL_MOVE_LEFT, [&]() { return hook().x < boat_x + 0.1f; }, "over the boat") &&
               hold(c_scene_crane::CONTROL_LOWER, [c]() { return c->delivered; }, "the cargo set down");
    }
    // Tobel opens the valve and the reservoir drains.
    bool drain()
    {
        ch2* c = chapter();
        return select("tobel") && walk_to_point(c->points[ch2::RES_VALVE]->position, "the valve") &&
               settle_order() && (c->draining || press_first(c->points[ch2::RES_VALVE]->element)) &&
               wait_for([c]() { return c->drained; }, 1000, "the reservoir to drain");
    }
};

TEST_P(c_application_state_game_ch2_walk_test, from_the_docks_to_the_boat)
{
    play_seed(GetParam());
    record_doors_at_checkpoints = GetParam() == 0;
    enter_at(new ch2, 2, 0);
    ch2* c = chapter();
    tick(INPUT_TICKS);

    // The intro trigger lies between the party and the barrels.
    ASSERT_TRUE(select(choose(2) ? "tobel" : "brask"));
    ASSERT_TRUE(walk_until(c->points[ch2::DOCKS_BARRELS]->position, [this]() { return state->dialogue_active; },
                           "the intro talk"));
    EXPECT_EQ(c->dialogues[ch2::TOBELDOCKS1], state->dialogue);
    ASSERT_TRUE(finish_dialogue());

    ASSERT_TRUE(talk_at(ch2::DOCKS_BARRELS));
    ASSERT_TRUE(look(ch2::DOCKSCARGO1_POINT));
    ASSERT_TRUE(look(ch2::BARREL_POINT));
    ASSERT_TRUE(open(ch2::GATE_1A));
    ASSERT_TRUE(talk_at(ch2::BASEMENT_TANK));
    ASSERT_TRUE(open(ch2::GATE_1B));
    for (int room : {ch2::EQUIPMENT_ROOM1_PIPE, ch2::EQUIPMENT_ROOM1, ch2::EQUIPMENT_ROOM2, ch2::EQUIPMENT_ROOM3}) {
        SCOPED_TRACE(room);
        ASSERT_TRUE(talk_at(room));
        if (room == ch2::EQUIPMENT_ROOM1_PIPE) {
            ASSERT_TRUE(look(ch2::TOBELEQUIPMENT_POINT, "tobel"));
        }
        if (room == ch2::EQUIPMENT_ROOM2) {
            ASSERT_TRUE(look(ch2::TOBELEQUIPMENT2_POINT, "tobel"));
        }
    }
    ASSERT_TRUE(open(ch2::GATE_2));
    ASSERT_TRUE(bring_both(c->lirenne->position, "Lirenne"));
    ASSERT_TRUE(talk_here(c->lirenne->overhead_element));

    EXPECT_EQ(std::vector<std::string>({"brask", "tobel", "lirenne"}), party_names());
    EXPECT_EQ(c->lirenne, state->current_character);

    // Up to the laboratory: the top of the lift saves checkpoint 7.
    ASSERT_TRUE(ride_lift());
    ASSERT_TRUE(bring({"brask", "tobel", "lirenne"}, c->points[ch2::LAB1]->position, "the laboratory"));
    ASSERT_TRUE(talk_here(c->points[ch2::LAB1]->element));
    ASSERT_TRUE(ride_lift());

    // Tobel carries the cargo to the boat and opens the valve, in either
    // order.
    if (choose(2)) {
        ASSERT_TRUE(carry_cargo());
        ASSERT_TRUE(drain());
    } else {
        ASSERT_TRUE(drain());
        ASSERT_TRUE(carry_cargo());
    }
    EXPECT_TRUE(c->may_leave);

    // Everyone to the boat.
    ASSERT_TRUE(bring({"brask", "tobel", "lirenne"}, c->points[ch2::BOAT]->position, "the boat"));
    ASSERT_TRUE(settle_order());
    // A click on the way may have pressed the boat's button already.
    if (c->boat_ticks == 0 && !state->dialogue_active) {
        ASSERT_TRUE(press_first(c->points[ch2::BOAT]->element));
    }
    ASSERT_TRUE(wait_for([this]() { return state->dialogue_active; }, 200, "the last talk"));
    EXPECT_EQ(c->dialogues[ch2::DIALOGUE12], state->dialogue);
    ASSERT_TRUE(finish_dialogue());
    ASSERT_TRUE(c->chapter_complete);
    // The outro starts at 300 with the end of the talk and leaves at 321.
    ASSERT_LE(300, c->complete_ticks);
    tick(320 - c->complete_ticks);
    EXPECT_FALSE(app_data.change_state);
    tick();
    EXPECT_TRUE(app_data.change_state);
    EXPECT_EQ(3, app_data.next_state_id);
    EXPECT_EQ(3, app_data.save_data.current_level);
    EXPECT_LE(2, app_data.save_data.completed_levels);
    EXPECT_EQ(0, app_data.save_data.current_checkpoint);
    EXPECT_EQ(std::vector<int32_t>({1, 2, 3, 4, 5, 6, 7, 8}), saved_checkpoints);

    // Played exactly: each checkpoint saved on the way, resumed, has its doors as the play left them.
    if (GetParam() == 0)
        expect_resumed_doors_as_played(2);
}

INSTANTIATE_TEST_SUITE_P(seeds, c_application_state_game_ch2_walk_test, ::testing::ValuesIn(walkthrough_seeds()));

} // namespace

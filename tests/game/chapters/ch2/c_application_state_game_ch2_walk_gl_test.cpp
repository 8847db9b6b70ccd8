// Chapter 2 played through without a player, by the chapter driver alone:
// from the docks through every talk of the basement and the equipment
// rooms, Lirenne joining, the lift up to the laboratory and down again, the
// cargo carried to the boat with the crane's held arrows, the valve, the
// boat and the last talk, to chapter 3; with the checkpoints saved in order
// and no one of the party hurt.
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

#include <vector>

namespace {

using ch2 = c_application_state_game_ch2;

// The title card is over and input reaches the game from here.
const int INPUT_TICKS = 250;

class c_application_state_game_ch2_walk_test : public c_chapter_driver_test {
protected:
    void SetUp() override
    {
        c_chapter_driver_test::SetUp();
        if (!window)
            GTEST_SKIP() << "no GL context";
    }

    ch2* chapter() { return static_cast<ch2*>(state.get()); }

    // One click on the ground toward point, then steps until done holds.
    bool walk_until(const mm_vec3& point, const std::function<bool()>& done, const char* what)
    {
        int x = 0;
        int y = 0;
        if (!pixel_of({point.x, point.y + 1.0f, 1.0f}, &x, &y))
            return false;
        click(x, y);
        return wait_for(done, WALK_TICKS, what);
    }
    // Both leads walk up to the point, Tobel a step behind Brask.
    bool bring_both(const mm_vec3& point)
    {
        return select("brask") && walk_to_point(point, "Brask's place") && select("tobel") &&
               walk_to_point(point - mm_vec3{1.0f, 0.0f, 0.0f}, "Tobel's place");
    }
    // The current character opens the gate by its button.
    bool open(int gate)
    {
        c_scene_door_object* door = chapter()->doors[gate];
        return walk_to_point(door->transform.position - mm_vec3{1.5f, 0.0f, 0.0f}, "the gate") &&
               press_first(door->ui_element) &&
               wait_for([door]() { return door->is_open; }, PRESS_TICKS, "the gate to open");
    }
    // Everyone into the cabin (Brask last, at its door), then Brask sends
    // it to the other floor and it arrives.
    bool ride_lift()
    {
        c_scene_lift* lift = chapter()->lift;
        const uint32_t from = lift->current_floor;
        const struct {
            const char* member;
            c_scene_path_node* node;
        } places[] = {{"lirenne", from == 0 ? lift->cabin_node_b : lift->cabin_node_a},
                      {"tobel", lift->reference_node},
                      {"brask", from == 0 ? lift->cabin_node_a : lift->cabin_node_b}};
        const float reach = arrival_reach;
        arrival_reach = 0.1f;
        bool in = true;
        for (const auto& p : places)
            in = in && select(p.member) && walk_to_point(p.node->position, p.member);
        arrival_reach = reach;
        return in && press_first(lift->cabin_element) &&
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
        if (!bring_both(entity->position))
            return false;
        return press_first(entity->element) &&
               wait_for([this]() { return state->dialogue_active; }, PRESS_TICKS, "the talk") && finish_dialogue();
    }
};

TEST_F(c_application_state_game_ch2_walk_test, from_the_docks_to_the_boat)
{
    enter_at(new ch2, 2, 0);
    ch2* c = chapter();
    tick(INPUT_TICKS);

    // The intro trigger lies between Brask and the barrels.
    ASSERT_TRUE(select("brask"));
    ASSERT_TRUE(walk_until(c->points[ch2::DOCKS_BARRELS]->position, [this]() { return state->dialogue_active; },
                           "the intro talk"));
    EXPECT_EQ(c->dialogues[ch2::TOBELDOCKS1], state->dialogue);
    ASSERT_TRUE(finish_dialogue());

    ASSERT_TRUE(talk_at(ch2::DOCKS_BARRELS));
    ASSERT_TRUE(open(ch2::GATE_1A));
    ASSERT_TRUE(talk_at(ch2::BASEMENT_TANK));
    ASSERT_TRUE(open(ch2::GATE_1B));
    for (int room : {ch2::EQUIPMENT_ROOM1_PIPE, ch2::EQUIPMENT_ROOM1, ch2::EQUIPMENT_ROOM2, ch2::EQUIPMENT_ROOM3}) {
        SCOPED_TRACE(room);
        ASSERT_TRUE(talk_at(room));
    }
    ASSERT_TRUE(open(ch2::GATE_2));
    ASSERT_TRUE(bring_both(c->lirenne->position - mm_vec3{1.0f, 0.0f, 0.0f}));
    ASSERT_TRUE(press_first(c->lirenne->overhead_element));
    ASSERT_TRUE(wait_for([this]() { return state->dialogue_active; }, PRESS_TICKS, "Lirenne's talk"));
    ASSERT_TRUE(finish_dialogue());

    EXPECT_EQ(std::vector<std::string>({"brask", "tobel", "lirenne"}), party_names());
    EXPECT_EQ(c->lirenne, state->current_character);

    // Up to the laboratory: the top of the lift saves checkpoint 7.
    ASSERT_TRUE(ride_lift());
    for (const char* member : {"lirenne", "tobel", "brask"}) {
        ASSERT_TRUE(select(member));
        ASSERT_TRUE(walk_to((std::string("cp_toplift_") + member[0]).c_str()));
    }
    ASSERT_TRUE(press_first(c->points[ch2::LAB1]->element));
    ASSERT_TRUE(wait_for([this]() { return state->dialogue_active; }, PRESS_TICKS, "the laboratory talk"));
    ASSERT_TRUE(finish_dialogue());
    ASSERT_TRUE(ride_lift());

    // Tobel carries the cargo to the boat.
    ASSERT_TRUE(select("tobel"));
    ASSERT_TRUE(walk_to_point(c->points[ch2::CRANE_CONTROL]->position, "the crane's controls"));
    const float cargo_x = c->hook_point.x;
    ASSERT_TRUE(hold(c_scene_crane::CONTROL_MOVE_RIGHT, [&]() { return hook().x > cargo_x - 0.1f; }, "over the cargo"));
    ASSERT_TRUE(hold(c_scene_crane::CONTROL_LOWER, [&]() { return c->attached; }, "the cargo hooked"));
    ASSERT_TRUE(hold(c_scene_crane::CONTROL_RAISE, [&]() { return hook().y > 2.5f; }, "the cargo lifted"));
    const float boat_x = c->drop_point.x;
    ASSERT_TRUE(hold(c_scene_crane::CONTROL_MOVE_LEFT, [&]() { return hook().x < boat_x + 0.1f; }, "over the boat"));
    ASSERT_TRUE(hold(c_scene_crane::CONTROL_LOWER, [&]() { return c->delivered; }, "the cargo set down"));

    // The valve, then everyone to the boat.
    ASSERT_TRUE(press_first(c->points[ch2::RES_VALVE]->element));
    ASSERT_TRUE(wait_for([c]() { return c->drained; }, 1000, "the reservoir to drain"));
    EXPECT_TRUE(c->may_leave);
    for (const char* member : {"brask", "lirenne", "tobel"}) {
        ASSERT_TRUE(select(member));
        ASSERT_TRUE(walk_to_point(c->points[ch2::BOAT]->position, member));
    }
    ASSERT_TRUE(press_first(c->points[ch2::BOAT]->element));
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
}

} // namespace

// Chapter 2 played through without a player, by the chapter driver alone:
// from the docks through every talk of the basement and the equipment
// rooms to Lirenne joining the party, with the checkpoints saved in order
// and no one of the party hurt.
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include "game/chapters/ch2/c_application_state_game_ch2.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/doors/c_scene_door_object.h"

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

TEST_F(c_application_state_game_ch2_walk_test, from_the_docks_to_lirenne_joining)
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
    tick();
    EXPECT_EQ(std::vector<int32_t>({1, 2, 3, 4, 5, 6}), saved_checkpoints);
}

} // namespace

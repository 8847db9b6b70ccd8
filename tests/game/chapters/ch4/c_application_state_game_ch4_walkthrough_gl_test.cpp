// Chapter 4 played through from its start by the chapter driver alone: the
// game's own clicks, button presses and dialogue events, no member set.
#include "game/chapters/ch4/c_application_state_game_ch4.h"

#include "game/play/c_scene_ui_button_trigger.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class c_application_state_game_ch4_walkthrough : public c_chapter_driver_test {
protected:
    c_application_state_game_ch4* ch4 = nullptr;

    // Walks the named member to the named position.
    bool bring(const char* member, const char* position)
    {
        return select(member) && walk_to(position);
    }

    // The current character presses the first button of the entity, then
    // the talk it starts plays to its end.
    bool talk_at(c_scene_entity_object* entity)
    {
        return entity && press_first(entity->element) && finish_dialogue();
    }

    // Clicks on the ground at the named position until a talk starts: a
    // trigger stops the walk before its marker is reached.
    bool walk_into_talk(const char* position_name)
    {
        const mm_vec3 at = ch4->get_position(mm_string(position_name));
        int x = 0;
        int y = 0;
        if (!pixel_of({at.x, at.y + 1.0f, 1.0f}, &x, &y))
            return false;
        const int click_every = 20;
        int ticks = 0;
        return wait_for(
            [&]() {
                if (ticks++ % click_every == 0 && !ch4->dialogue_active)
                    click(x, y);
                return ch4->dialogue_active;
            },
            WALK_TICKS, "a talk on the way");
    }

    // Lirenne walks up to the passenger and presses its ticket button. A
    // passenger walks on while she comes; where he has left her reach when
    // she arrives, the order lapses and she asks again, as a player would.
    bool search(int index)
    {
        c_application_state_game_ch4::passenger& p = ch4->passengers[uint32_t(index)];
        const unsigned before = ch4->tickets_found;
        auto found = [&]() { return ch4->tickets_found > before || !ch4->ticket_search; };
        for (int attempt = 0; attempt < SEARCH_ATTEMPTS && !found(); ++attempt) {
            if (!walk_to_point(p.character->position, "a passenger"))
                return false;
            const c_scene_character_object* lirenne = state->current_character;
            if (!press(p.character->overhead_element, p.ticket_button, PRESS_TICKS, [&]() {
                    return found() || (!state->pending_active && state->scene_ui.actions.count() == 0 &&
                                       !lirenne->moving);
                }))
                return false;
        }
        EXPECT_TRUE(found()) << "no ticket after " << int(SEARCH_ATTEMPTS) << " asks";
        return found();
    }
    static constexpr int SEARCH_ATTEMPTS = 3;
};

TEST_F(c_application_state_game_ch4_walkthrough, from_the_arrival_to_the_underground)
{
    if (!window)
        GTEST_SKIP() << "no GL window";
    ch4 = new c_application_state_game_ch4;
    enter_at(ch4, 4, 0);

    // The intro trigger on the way in.
    ASSERT_TRUE(select("brask"));
    ASSERT_TRUE(walk_into_talk("trigger_intro"));
    ASSERT_TRUE(finish_dialogue());

    // All three at Bruneth's.
    ASSERT_TRUE(bring("kovrin", "cp_print_kovrin"));
    ASSERT_TRUE(bring("lirenne", "cp_print_lirenne"));
    ASSERT_TRUE(bring("brask", "cp_print_brask"));
    ASSERT_TRUE(talk_at(ch4->entity_bruneth));

    // Brask alone fetches the certificates and comes back.
    ASSERT_TRUE(walk_to("cp_cert_brask"));
    ASSERT_TRUE(talk_at(ch4->entity_certificates));
    ASSERT_TRUE(walk_to("cp_print_brask"));
    ASSERT_TRUE(talk_at(ch4->entity_bruneth));

    // Lirenne searches two of the passengers who carry tickets.
    ASSERT_TRUE(ch4->ticket_search);
    ASSERT_TRUE(search(0));
    ASSERT_TRUE(search(1));
    ASSERT_TRUE(wait_for([&]() { return !ch4->ticket_search; }, 10, "the search to end"));

    // The platform, and the train leaves with Kovrin and Vimsel.
    ASSERT_TRUE(bring("kovrin", "entity_platform"));
    ASSERT_TRUE(bring("brask", "cp_platform_brask"));
    ASSERT_TRUE(bring("lirenne", "cp_platform_lirenne"));
    ASSERT_TRUE(talk_at(ch4->entity_platform));
    EXPECT_TRUE(ch4->train_departing);

    // The underground.
    ASSERT_TRUE(bring("brask", "entity_underground"));
    ASSERT_TRUE(bring("lirenne", "entity_underground"));
    ASSERT_TRUE(talk_at(ch4->entity_underground));
    ASSERT_TRUE(wait_for([&]() { return ch4->chapter_complete; }, 700, "the chapter's end"));

    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 5}), saved_checkpoints);
    tick(321);
    EXPECT_TRUE(app_data.change_state);
    EXPECT_EQ(3, app_data.next_state_id);
    EXPECT_EQ(5, app_data.save_data.current_level);
    EXPECT_GE(app_data.save_data.completed_levels, 4);
    EXPECT_EQ(0, app_data.save_data.current_checkpoint);
}

} // namespace

// Chapter 4 played through from its start by the chapter driver alone: the
// game's own clicks, button presses and dialogue events, no member set;
// under seeds, the order of the walks, who is current, the order in which
// Lirenne searches the passengers and a look at one of the station's sights
// on the way are drawn as a player would choose them.
#include "game/chapters/ch4/c_application_state_game_ch4.h"

#include "game/play/c_scene_ui_button_trigger.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

class c_application_state_game_ch4_walkthrough : public c_chapter_driver_test,
                                                 public ::testing::WithParamInterface<uint32_t> {
protected:
    c_application_state_game_ch4* ch4 = nullptr;

    // Walks each named member to its named position, in an order drawn from
    // the seed; then the one the player picks is current.
    bool bring(std::vector<std::pair<const char*, const char*>> walks)
    {
        for (const auto& walk : in_any_order(walks))
            if (!select(walk.first) || !walk_to(walk.second))
                return false;
        return select(walks[size_t(choose(int(walks.size())))].first);
    }

    // The current character presses the first button of the entity, then
    // the talk it starts plays to its end.
    bool talk_at(c_scene_entity_object* entity)
    {
        return entity && press_first(entity->element) && finish_dialogue();
    }

    // Maybe, as a player may, a walk to one of the given sights and its
    // talk heard out.
    bool maybe_look(std::vector<c_scene_entity_object*> sights)
    {
        if (choose(2) == 0)
            return true;
        c_scene_entity_object* sight = sights[size_t(choose(int(sights.size())))];
        return walk_to_point(sight->position, "a sight") && talk_at(sight);
    }

    // The search still runs: fewer tickets found than end it (the search's
    // end follows on the next update).
    bool searching() const
    {
        return ch4->ticket_search && ch4->tickets_found < c_application_state_game_ch4::TICKETS_NEEDED;
    }

    // Lirenne walks up to the passenger, after him while he walks on, and
    // presses his ticket button once she is within its reach. Where he
    // walks off faster than she follows, she leaves him for later; where he
    // walks on after the press, the order follows him.
    bool ask(int index)
    {
        c_application_state_game_ch4::passenger& p = ch4->passengers[uint32_t(index)];
        auto done = [&]() { return p.searched || !searching(); };
        const c_scene_character_object* lirenne = state->current_character;
        auto within_reach = [&]() {
            const mm_vec3 d = lirenne->position - p.character->position;
            const float reach = c_application_state_game_ch4::BUTTON_REACH;
            return mm_vec3_dot(d, d) < reach * reach;
        };
        for (int leg = 0; leg < CHASE_LEGS && !within_reach(); ++leg)
            if (!walk_to_point(p.character->position, "a passenger"))
                return false;
        if (done() || !within_reach())
            return true;
        return press(p.character->overhead_element, p.ticket_button, PRESS_TICKS, [&]() {
            return done() ||
                   (!state->pending_active && state->scene_ui.actions.count() == 0 && !lirenne->moving);
        });
    }
    // Asks before Lirenne has found her tickets, however many passengers
    // got away from her.
    static constexpr int SEARCH_ASKS = 24;
    static constexpr int CHASE_LEGS = 3;
};

TEST_P(c_application_state_game_ch4_walkthrough, from_the_arrival_to_the_underground)
{
    if (!window)
        GTEST_SKIP() << "no GL window";
    play_seed(GetParam());
    record_doors_at_checkpoints = GetParam() == 0;
    ch4 = new c_application_state_game_ch4;
    enter_at(ch4, 4, 0);

    // The intro trigger on the way in, walked into by whoever the player
    // has current.
    ASSERT_TRUE(select(in_any_order<const char*>({"brask", "lirenne"})[0]));
    ASSERT_TRUE(walk_until(ch4->get_position(mm_string("trigger_intro")), [&]() { return ch4->dialogue_active; },
                           "the intro talk"));
    EXPECT_EQ(ch4->dialogue1, ch4->dialogue);
    ASSERT_TRUE(finish_dialogue());

    // All three at Bruneth's.
    ASSERT_TRUE(bring({{"kovrin", "cp_print_kovrin"}, {"lirenne", "cp_print_lirenne"}, {"brask", "cp_print_brask"}}));
    ASSERT_TRUE(talk_at(ch4->entity_bruneth));

    // Brask alone fetches the certificates and comes back, maybe stopping
    // at a sight on the way.
    ASSERT_TRUE(maybe_look({ch4->secondary_printing, ch4->secondary_academy}));
    ASSERT_TRUE(walk_to("cp_cert_brask"));
    ASSERT_TRUE(talk_at(ch4->entity_certificates));
    ASSERT_TRUE(walk_to("cp_print_brask"));
    ASSERT_TRUE(talk_at(ch4->entity_bruneth));

    // Lirenne searches the passengers in an order of her own until she has
    // found two tickets; she cannot tell who carries one. One who walks
    // off before she reaches him is asked again after the others.
    ASSERT_TRUE(ch4->ticket_search);
    std::vector<int> order;
    for (int i = 0; i < int(ch4->passengers.count()); ++i)
        order.push_back(i);
    std::deque<int> queue;
    for (int index : in_any_order(order))
        queue.push_back(index);
    for (int asks = 0; searching() && !queue.empty(); ++asks) {
        ASSERT_LT(asks, int(SEARCH_ASKS)) << "no two tickets found";
        const int index = queue.front();
        queue.pop_front();
        ASSERT_TRUE(ask(index));
        if (!ch4->passengers[uint32_t(index)].searched)
            queue.push_back(index);
    }
    ASSERT_TRUE(wait_for([&]() { return !ch4->ticket_search; }, 10, "the search to end"));
    EXPECT_EQ(2u, ch4->tickets_found);

    // The platform, and the train leaves with Kovrin and Vimsel.
    ASSERT_TRUE(bring(
        {{"kovrin", "entity_platform"}, {"brask", "cp_platform_brask"}, {"lirenne", "cp_platform_lirenne"}}));
    ASSERT_TRUE(talk_at(ch4->entity_platform));
    EXPECT_TRUE(ch4->train_departing);

    // The underground.
    ASSERT_TRUE(bring({{"brask", "entity_underground"}, {"lirenne", "entity_underground"}}));
    ASSERT_TRUE(talk_at(ch4->entity_underground));
    ASSERT_TRUE(wait_for([&]() { return ch4->chapter_complete; }, 700, "the chapter's end"));

    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 5}), saved_checkpoints);
    tick(321);
    EXPECT_TRUE(app_data.change_state);
    EXPECT_EQ(3, app_data.next_state_id);
    EXPECT_EQ(5, app_data.save_data.current_level);
    EXPECT_GE(app_data.save_data.completed_levels, 4);
    EXPECT_EQ(0, app_data.save_data.current_checkpoint);

    // Played exactly: each checkpoint saved on the way, resumed, has its doors as the play left them.
    if (GetParam() == 0)
        expect_resumed_doors_as_played(4);
}

INSTANTIATE_TEST_SUITE_P(seeds, c_application_state_game_ch4_walkthrough, ::testing::ValuesIn(walkthrough_seeds()));

} // namespace

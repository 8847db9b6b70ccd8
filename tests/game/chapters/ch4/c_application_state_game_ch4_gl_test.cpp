// Chapter 4 on the builder's station level: the checkpoints, the ticket
// search, the two trains, the wandering passengers, Vimsel's following,
// the refused talks and the ending. Steps are called one by one where a
// test needs exact ticks; the state is entered through the chapter driver.
#include "game/chapters/ch4/c_application_state_game_ch4.h"

#include "game/play/c_scene_ui_button_trigger.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/c_scene_mesh_model_instance.h"
#include "game/world/c_scene_path_node.h"
#include "game/world/c_scene_position_trigger.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "platform/system/mm_random.h"
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const int32_t LEVEL = 4;

// Fixture for the tests below. A test enters the chapter at a checkpoint, then either calls single
// steps such as step_train() and update_level() so that it can count them exactly, or runs the
// whole game state with tick(). GTEST_SKIP ends just the function it stands in, so enter_chapter()
// reports a missing window as false and each test does the skipping itself.
class c_application_state_game_ch4_test : public c_chapter_driver_test {
protected:
    // Enters chapter 4 at checkpoint; false when there is no window.
    bool enter_chapter(int32_t checkpoint)
    {
        if (!window)
            return false;
        // Each entry makes a new chapter object, so pointers to characters, triggers or trains
        // taken before a second enter_chapter() belong to the previous one and must be fetched
        // again. The fixture reaches the same object through state; ch4 is the typed way to the
        // chapter's own fields.
        ch4 = new c_application_state_game_ch4;
        enter_at(ch4, LEVEL, checkpoint);
        return true;
    }

    // What the game state does with a pressed trigger button: the chapter's
    // hook, then the record retired from the scene's list but kept alive.
    void press_ticket(int passenger)
    {
        c_scene_position_trigger* id = ch4->passengers[uint32_t(passenger)].trigger;
        // The hook runs first, while the record is still in the scene's list. On a second press of
        // the same passenger the record is no longer there: the hook still gets the pointer, but
        // the loop below finds nothing, so the record is not retired twice.
        ch4->on_trigger(context(), &app_data, id);
        for (auto* n = ch4->scene.positions.triggers.head(); n; n = n->next) {
            if (n->payload == id) {
                ch4->scene.positions.triggers.remove_at(n);
                ch4->retired_triggers.add(id);
                // The walk must end here, because n has just been taken out of the list it runs
                // over.
                break;
            }
        }
    }

    // The laid-out width of the key's text in Lirenne's bubble, the way to
    // tell which status text shows.
    float status_width_of(const char* key)
    {
        // Measuring goes through the same bubble that the game writes to, so it overwrites the
        // text there. The empty text set afterwards keeps a measured key from passing for one the
        // chapter has shown.
        c_scene_ui_element_status& status = ch4->lirenne->overhead_element->status;
        status.set_text(context(), app_data.local_table.get_text(key));
        const float width = status.text.width;
        status.set_text(context(), mm_string(""));
        return width;
    }

    // Looks for the very record, by address, not for one with equal contents.
    bool retired(c_scene_position_trigger* id) const
    {
        for (auto* n = ch4->retired_triggers.head(); n; n = n->next) {
            if (n->payload == id)
                return true;
        }
        return false;
    }

    // Gives a null character the name "none", so that a table can state "no leader" and
    // EXPECT_STREQ has a string on both sides.
    static const char* name_of(const c_scene_character_object* c) { return c ? c->name.data() : "none"; }

    c_application_state_game_ch4* ch4 = nullptr;
};

// ---- Checkpoints ----

TEST_F(c_application_state_game_ch4_test, each_checkpoint_rebuilds_its_party_and_vimsels_leader_without_missing_names)
{
    // At checkpoints 2 and 4 Vimsel follows Kovrin although he is not in the party, so her leader
    // can't be derived from the party list. Checkpoint 4 alone starts within the ticket search,
    // and checkpoint 0 alone still has the intro trigger.
    const struct {
        int32_t checkpoint;
        std::vector<std::string> party;
        const char* current;
        const char* vimsel_leader;
        bool intro_trigger;
        bool search;
    } cases[] = {
        {0, {"brask", "lirenne"}, "brask", "none", true, false},
        {1, {"brask", "lirenne", "kovrin"}, "brask", "lirenne", false, false},
        {2, {"brask"}, "brask", "kovrin", false, false},
        {3, {"brask"}, "brask", "none", false, false},
        {4, {"lirenne"}, "lirenne", "kovrin", false, true},
        {5, {"brask", "lirenne"}, "brask", "none", false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE("checkpoint " + std::to_string(k.checkpoint));
        if (!enter_chapter(k.checkpoint))
            GTEST_SKIP() << "no GL window";
        EXPECT_EQ(std::string::npos, printed.find("unable to find")) << printed;
        EXPECT_EQ(std::string::npos, printed.find("LOC string not found")) << printed;
        EXPECT_EQ(k.party, party_names());
        EXPECT_STREQ(k.current, name_of(ch4->current_character));
        EXPECT_STREQ(k.vimsel_leader, name_of(ch4->vimsel_leader()));
        EXPECT_EQ(k.intro_trigger, ch4->trigger_intro != nullptr);
        EXPECT_EQ(k.search, ch4->ticket_search);
        // An ASSERT, since the loop below and its ticket rule (passengers 0 to 3 have one, 4 to 7
        // none) rest on this count.
        ASSERT_EQ(8u, ch4->passengers.count());
        for (uint32_t i = 0; i < ch4->passengers.count(); ++i) {
            const auto& p = ch4->passengers[i];
            EXPECT_EQ(i < 4, p.has_ticket);
            EXPECT_FALSE(p.searched);
            // The ticket buttons exist just while the search is on; the tickets themselves are
            // dealt at each of these checkpoints.
            EXPECT_EQ(k.search, p.ticket_button != nullptr);
            EXPECT_EQ(c_scene_faction::bystanders, p.character->faction);
            EXPECT_EQ(int32_t(100 + i), p.character->character_index);
        }
        EXPECT_EQ(k.checkpoint == 5, ch4->train_departing);
        leave();
    }
}

// ---- The ticket search ----

TEST_F(c_application_state_game_ch4_test, searching_passengers_counts_tickets_once_and_ends_at_the_second)
{
    if (!enter_chapter(4))
        GTEST_SKIP() << "no GL window";
    const float found = status_width_of("LOC_INSTRUCTION_CH4_TICKET_FOUND");
    const float wrong = status_width_of("LOC_INSTRUCTION_CH4_TICKET_WRONG_TYPE");
    const float again = status_width_of("LOC_INSTRUCTION_CH4_TICKET_ALREADY_SEARCHED");
    // The presses below are told apart by text width alone, so two messages of equal width would
    // make those checks meaningless.
    ASSERT_TRUE(found != wrong && wrong != again && found != again);

    // Passengers 4 to 7 carry no ticket.
    const struct {
        int passenger;
        unsigned tickets;
        float status;
        bool noise;
    } presses[] = {
        {4, 0, wrong, true}, {5, 0, wrong, true}, {0, 1, found, true}, {0, 1, again, false}, {1, 2, found, true},
    };
    std::vector<c_scene_position_trigger*> ids;
    for (uint32_t i = 0; i < ch4->passengers.count(); ++i)
        ids.push_back(ch4->passengers[i].trigger);
    // on_trigger() is given only the trigger, so a record shared by two passengers would leave it
    // unclear who was pressed.
    for (size_t a = 0; a < ids.size(); ++a)
        for (size_t b = a + 1; b < ids.size(); ++b)
            EXPECT_NE(ids[a], ids[b]);

    // The rows build on each other and must stay in this order. Passenger 0 is found first (count
    // 1), then pressed again: the count stays 1, the text changes to the already-searched one and
    // no noise is made. Passenger 1 then brings the count to 2. A wrong ticket makes a noise too.
    for (const auto& k : presses) {
        SCOPED_TRACE("passenger " + std::to_string(k.passenger));
        // Taken before the press, this count is also the index of the event that the press adds.
        // The size check further down keeps that index in range when no event came, since a failed
        // EXPECT does not stop the test.
        const uint32_t noises = ch4->scene.noise.events.count();
        press_ticket(k.passenger);
        EXPECT_EQ(k.tickets, ch4->tickets_found);
        EXPECT_FLOAT_EQ(k.status, ch4->lirenne->overhead_element->status.text.width);
        EXPECT_EQ(noises + (k.noise ? 1u : 0u), ch4->scene.noise.events.count());
        if (k.noise && ch4->scene.noise.events.count() > noises) {
            // At Lirenne, of her faction, radius 10 and strength 1.
            const auto& heard = ch4->scene.noise.events[noises];
            EXPECT_EQ(ch4->lirenne->position.x, heard.position.x);
            // The radius is stored squared: 10 * 10 = 100.
            EXPECT_FLOAT_EQ(100.0f, heard.radius_sq);
            EXPECT_FLOAT_EQ(1.0f, heard.strength);
            EXPECT_EQ(ch4->lirenne->faction, heard.faction);
        }
        // The retired record still names its passenger.
        EXPECT_TRUE(retired(ids[size_t(k.passenger)]));
        // The passenger must keep pointing at the retired record, as the second press of passenger
        // 0 hands that same pointer to the hook.
        EXPECT_EQ(ids[size_t(k.passenger)], ch4->passengers[uint32_t(k.passenger)].trigger);
        // Holds after the fifth press as well: reaching two tickets does not end the search inside
        // the hook. The next update_level() does that.
        EXPECT_TRUE(ch4->ticket_search);
    }

    // Ending the search clears buttons and triggers for all passengers, searched or not, and puts
    // Brask and Kovrin behind Lirenne in the party.
    ch4->update_level(context(), &app_data);
    EXPECT_FALSE(ch4->ticket_search);
    for (uint32_t i = 0; i < ch4->passengers.count(); ++i) {
        const auto& p = ch4->passengers[i];
        EXPECT_EQ(nullptr, p.ticket_button);
        EXPECT_EQ(nullptr, p.trigger);
        EXPECT_EQ(0u, p.character->overhead_element->button_bar.buttons.count());
    }
    EXPECT_EQ((std::vector<std::string>{"lirenne", "brask", "kovrin"}), party_names());
    EXPECT_TRUE(ch4->brask->playable && ch4->kovrin->playable);
    // A missing element counts as 0 buttons, so it fails the comparison instead of being
    // dereferenced.
    EXPECT_EQ(1u, ch4->entity_platform->element ? static_cast<c_scene_ui_element_multibox*>(
                                                       ch4->entity_platform->element)->button_bar.buttons.count()
                                                 : 0u);
}

// A passenger who walks on after his ticket button is pressed is followed:
// Lirenne searches him once she has caught up with him, within the
// button's reach of where he stands then, not of where he stood.
TEST_F(c_application_state_game_ch4_test, a_passenger_who_walks_on_is_followed_and_searched_where_he_is)
{
    if (!enter_chapter(4))
        GTEST_SKIP() << "no GL window";
    // The most ticks Lirenne gets to catch up. The others wait twice as long, 8000 ticks, which
    // outlasts the 30 ticks of walking plus the 4000 of the chase, so none of them sets off.
    const int BUDGET = 4000;
    // Slack on the reach, since the distance is measured after the tick that searched him, when
    // both may have moved a little.
    const float NEAR = 0.1f;
    // The other passengers stand still out of the way.
    for (uint32_t i = 1; i < ch4->passengers.count(); ++i)
        ch4->passengers[i].wait = BUDGET * 2;
    c_application_state_game_ch4::passenger& p = ch4->passengers[0];
    c_scene_character_object* lirenne = ch4->lirenne;
    ASSERT_EQ(lirenne, state->current_character);
    // He stands near her, then walks off to the waypoint farthest from her,
    // and waits there a while.
    ch4->place_character(p.character, {lirenne->position.x + 3.0f, lirenne->position.y, lirenne->position.z});
    // Picks the waypoint with the greatest distance along x, so that he is still under way when
    // Lirenne sets out.
    mm_vec3 far = ch4->waypoints[0];
    for (uint32_t i = 1; i < ch4->waypoints.count(); ++i)
        if (std::fabs(ch4->waypoints[i].x - lirenne->position.x) > std::fabs(far.x - lirenne->position.x))
            far = ch4->waypoints[i];
    // A wait of 0 means under way. The target has to match the walk order, because
    // step_passengers() judges arrival by the target, not by the action's own goal.
    p.wait = 0;
    p.target = far;
    p.character->walk_to(far);
    tick(30);
    ASSERT_TRUE(p.character->moving);

    // Goes through the scene's action list like a player's press, unlike press_ticket(), which
    // calls the hook directly and would skip the walk to him.
    p.ticket_button->activate(context(), state->scene_ui.actions);
    float apart = -1.0f;
    for (int t = 0; t < BUDGET && !p.searched; ++t) {
        tick();
        const mm_vec3 d = lirenne->position - p.character->position;
        // Measured only in the tick that searches him, and in x and y alone. If that tick never
        // comes, apart stays -1, which would pass the reach check, so the ASSERT on searched has
        // to come first.
        if (p.searched)
            apart = std::sqrt(d.x * d.x + d.y * d.y);
    }
    ASSERT_TRUE(p.searched) << "Lirenne stands at " << lirenne->position.x << ", the passenger at "
                            << p.character->position.x;
    EXPECT_LT(apart, c_application_state_game_ch4::BUTTON_REACH + NEAR);
    EXPECT_EQ(1u, ch4->tickets_found);
}

TEST_F(c_application_state_game_ch4_test, only_lirennes_type_is_offered_the_ticket_buttons)
{
    if (!enter_chapter(4))
        GTEST_SKIP() << "no GL window";
    c_scene_ui_button_trigger* ticket = ch4->passengers[0].ticket_button;
    ASSERT_NE(nullptr, ticket);
    const struct {
        int32_t type;
        bool offered;
    } cases[] = {{1, true}, {2, false}, {6, false}, {9, false}};
    for (const auto& k : cases) {
        ticket->update_availability(k.type);
        EXPECT_EQ(k.offered, ticket->is_available) << "type " << k.type;
    }
}

// ---- Trains ----

TEST_F(c_application_state_game_ch4_test, the_departing_train_accelerates_and_stops_on_tick_1414)
{
    if (!enter_chapter(5))
        GTEST_SKIP() << "no GL window";
    ASSERT_TRUE(ch4->train_departing);
    ASSERT_NE(nullptr, ch4->train);
    ASSERT_TRUE(ch4->train_node1 && ch4->train_node2);
    const float base_x = ch4->train_base_x;
    int ticks = 0;
    // The cap keeps a train that never stops from hanging the test.
    while (ch4->train_departing && ticks < 5000) {
        const float node1 = ch4->train_node1->position.x;
        const float node2 = ch4->train_node2->position.x;
        ch4->step_train();
        ++ticks;
        // The node positions were read before the step and train_speed after it, so this also
        // fixes the order: the step updates the speed first, then moves both nodes by the new
        // value.
        EXPECT_FLOAT_EQ(node1 + ch4->train_speed, ch4->train_node1->position.x);
        EXPECT_FLOAT_EQ(node2 + ch4->train_speed, ch4->train_node2->position.x);
        // One wrong step would otherwise repeat its failure over a thousand times.
        if (HasFailure())
            break;
    }
    EXPECT_EQ(1414, ticks);
    EXPECT_FLOAT_EQ(base_x + ch4->train_offset, ch4->train->transform.position.x);
    const float stopped = ch4->train->transform.position.x;
    // Once train_departing is off, a further step must leave the train where it is, to the bit.
    ch4->step_train();
    EXPECT_EQ(stopped, ch4->train->transform.position.x);
}

TEST_F(c_application_state_game_ch4_test, the_underground_train_closes_in_by_a_factor_each_tick)
{
    if (!enter_chapter(5))
        GTEST_SKIP() << "no GL window";
    ASSERT_NE(nullptr, ch4->underground_train);
    EXPECT_FLOAT_EQ(ch4->underground_base_x - 50.0f, ch4->underground_train->transform.position.x);
    ch4->underground_arriving = true;
    for (int n = 1; n <= 2000; ++n) {
        ch4->step_underground_train();
        if (n == 1 || n == 100 || n == 2000) {
            // The offset starts at -50 and shrinks to 0.997 of itself each tick: about -49.85
            // after 1 tick, -37.02 after 100 and -0.12 after 2000. The tolerance covers the
            // rounding that a float gathers over repeated steps.
            const double expected = -50.0 * std::pow(0.997, n);
            EXPECT_NEAR(expected, ch4->underground_offset, 1e-3) << "tick " << n;
            EXPECT_FLOAT_EQ(ch4->underground_base_x + ch4->underground_offset,
                            ch4->underground_train->transform.position.x);
        }
    }
    // A shrinking factor closes in on 0 without landing on it, so the arrival is still running
    // after 2000 ticks.
    EXPECT_TRUE(ch4->underground_arriving);
}

// ---- Passengers ----

TEST_F(c_application_state_game_ch4_test, seeded_passengers_count_down_then_wander_near_a_waypoint)
{
    if (!enter_chapter(0))
        GTEST_SKIP() << "no GL window";
    auto& passengers = ch4->passengers;
    // The others must not reach the end of their wait here: they would draw from the same random
    // sequence and could shift the numbers predicted for passenger 0.
    for (uint32_t i = 1; i < passengers.count(); ++i)
        passengers[i].wait = 5000;
    auto& p = passengers[0];

    p.wait = 5;
    ch4->step_passengers();
    EXPECT_EQ(4, p.wait);

    // The last tick of the wait draws r, then k.
    p.wait = 1;
    // The test draws the numbers itself, then seeds again with the same value so that the step
    // sees the same sequence. The order matters: the first draw is the spread, the second the
    // waypoint.
    mm_srand(77);
    const int r = mm_rand();
    const int k = mm_rand() % 5;
    mm_srand(77);
    ch4->step_passengers();
    const mm_vec3 w = ch4->waypoints[uint32_t(k)];
    EXPECT_EQ(0, p.wait);
    // The spread runs from -5 (r = 0) to +5 (r = 32767) along x; y stays the waypoint's own.
    EXPECT_FLOAT_EQ(w.x + float(r) / 32767.0f * 10.0f - 5.0f, p.target.x);
    EXPECT_EQ(w.y, p.target.y);
    EXPECT_LE(std::fabs(p.target.x - w.x), 5.0f);
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_WALK_TO, p.character->action);

    // Still walking, far from the target: the wait stays at 0.
    p.character->position = {p.target.x + 3.1f, p.target.y, p.target.z};
    // 3.1 squared is 9.61, just outside the arrival limit of 9, so no new wait is drawn.
    ch4->step_passengers();
    EXPECT_EQ(0, p.wait);

    // Arrived (squared distance below 9), or standing with no action.
    const struct {
        float dx;
        int32_t action;
    } restarts[] = {{2.9f, C_SCENE_CHARACTER_ACTION_WALK_TO}, {20.0f, C_SCENE_CHARACTER_ACTION_NONE}};
    // The first row arrives by distance, 2.9 squared being 8.41. The second is 20 units off but
    // has no action, so a passenger whose walk ended early gets a new wait too instead of standing
    // there for good.
    for (const auto& c : restarts) {
        p.wait = 0;
        p.character->position = {p.target.x + c.dx, p.target.y, p.target.z};
        p.character->action = c.action;
        mm_srand(9);
        // Gives a wait of 100 to 699 ticks.
        const int expected = 100 + mm_rand() % 600;
        mm_srand(9);
        ch4->step_passengers();
        EXPECT_EQ(expected, p.wait) << "dx " << c.dx;
    }
}

// ---- Vimsel ----

TEST_F(c_application_state_game_ch4_test, vimsel_runs_walks_or_stops_by_her_distance_to_her_leader)
{
    if (!enter_chapter(1))
        GTEST_SKIP() << "no GL window";
    c_scene_character_object* leader = ch4->vimsel_leader();
    ASSERT_EQ(ch4->lirenne, leader);
    const struct {
        float d2;
        int32_t action;
    } cases[] = {
        {31.0f, C_SCENE_CHARACTER_ACTION_RUN_TO},
        {4.0f, C_SCENE_CHARACTER_ACTION_WALK_TO},
        {2.0f, C_SCENE_CHARACTER_ACTION_NONE},
    };
    for (const auto& k : cases) {
        // Offset along x by the root of d2, so the squared distance is d2 itself: about 5.57, 2
        // and 1.41 units.
        ch4->vimsel->position = {leader->position.x + std::sqrt(k.d2), leader->position.y, leader->position.z};
        // Her action carries over from row to row. In the last one she comes in walking, so NONE
        // shows that the step stops her and not merely that it gives no order.
        ch4->step_vimsel();
        EXPECT_EQ(k.action, ch4->vimsel->action) << "d2 " << k.d2;
    }
}

// ---- Refused talks ----

TEST_F(c_application_state_game_ch4_test, shared_talks_are_refused_once_someone_stands_at_the_distance)
{
    const struct {
        int32_t checkpoint;
        const char* dialogue;
        c_scene_entity_object* c_application_state_game_ch4::*entity;
        const char* far_one;
        float distance;
    } cases[] = {
        {1, "dialogue2", &c_application_state_game_ch4::entity_bruneth, "kovrin", 5.0f},
        {5, "dialogue7", &c_application_state_game_ch4::entity_underground, "lirenne", 8.0f},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.dialogue);
        if (!enter_chapter(k.checkpoint))
            GTEST_SKIP() << "no GL window";
        c_dialogue_sequence* d = ch4->script.find_sequence(k.dialogue);
        // The table holds a pointer to member because each row enters a new chapter object; the
        // entity can be looked up only after that.
        c_scene_entity_object* e = ch4->*k.entity;
        ASSERT_TRUE(d && e);
        // With all three on the spot, the one moved away below decides alone whether the talk may
        // start.
        for (c_scene_character_object* c : {ch4->brask, ch4->lirenne, ch4->kovrin})
            c->position = e->position;
        c_scene_character_object* far_one = character(k.far_one);
        // The limit itself is already too far: for dialogue2, 5.0 is refused and 4.99 allowed.
        for (float distance : {k.distance, k.distance - 0.01f}) {
            far_one->position = {e->position.x + distance, e->position.y, e->position.z};
            const bool allowed = distance < k.distance;
            EXPECT_EQ(allowed, ch4->can_start_dialogue(context(), &app_data, d)) << distance;
        }
        leave();
    }
}

// ---- The ending ----

TEST_F(c_application_state_game_ch4_test, the_chapter_completes_on_the_601st_tick_after_the_last_talk)
{
    if (!enter_chapter(5))
        GTEST_SKIP() << "no GL window";
    // Ending the talk directly starts the closing phase: input is locked, the underground train
    // starts to arrive and Brask leaves the party. Lirenne stays in it, yet she becomes a
    // bystander as he does.
    ch4->on_dialogue_end(context(), &app_data, ch4->dialogue7);
    EXPECT_TRUE(ch4->input_locked);
    EXPECT_TRUE(ch4->underground_arriving);
    EXPECT_EQ((std::vector<std::string>{"lirenne"}), party_names());
    EXPECT_EQ(c_scene_faction::bystanders, ch4->brask->faction);
    EXPECT_EQ(c_scene_faction::bystanders, ch4->lirenne->faction);
    // Calls the chapter's update directly so that the count is exact: 600 updates must not
    // complete the chapter, and the next one must.
    for (int tick = 1; tick <= 600; ++tick)
        ch4->update_level(context(), &app_data);
    EXPECT_FALSE(ch4->chapter_complete);
    ch4->update_level(context(), &app_data);
    EXPECT_TRUE(ch4->chapter_complete);
    // The counter is back at 0 on the completing tick.
    EXPECT_EQ(0, ch4->complete_ticks);
}

} // namespace

// The hotel chapter played from its start to its end through the game's own
// input only: the driver walks the party, presses the in-world buttons and
// clicks through the talks; nothing is set by hand.
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include "game/chapters/ch3/c_application_state_game_ch3.h"
#include "game/play/c_scene_ui_button_chat.h"
#include "game/play/c_scene_ui_button_take_down.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/records/c_save_data.h"
#include "game/world/characters/c_scene_character_alert.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/doors/c_scene_door_object.h"
#include "game/world/machinery/c_scene_lift.h"
#include "game/world/routes/c_scene_route_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

typedef c_application_state_game_ch3 ch3;

const int32_t LEVEL = 3;
// The outro's fade before the next chapter is asked for.
const int COMPLETE_TICKS = 321;
// The cabin's floor, between its end nodes.
const float CABIN_WEST = 11.25f;
const float CABIN_EAST = 12.75f;
// Everyone aboard stands closer than this to the lift base.
const float LIFT_BASE_RADIUS = 1.0f;
// A click on the ground: how far beside the spot, and how high over the
// feet on the play plane, that a player clicks.
const float CLICK_SPREAD = 0.3f;
const float CLICK_RAISE_LOW = 0.5f;
const float CLICK_RAISE_HIGH = 1.5f;
const float PLAY_PLANE_Z = 1.0f;
// The crypt's floor lies this far under the street.
const float CRYPT_DEPTH = 2.0f;
// An alarmed bodyguard looks round a point this near Kovrin (the alarm's
// scatter of 3, and where his walk stops).
const float ABOUT_KOVRIN = 3.5f;

} // namespace

class c_application_state_game_ch3_walkthrough : public c_chapter_driver_test,
                                                 public ::testing::WithParamInterface<uint32_t> {
protected:
    ch3* chapter = nullptr;

    // The named member walks to point.
    bool bring(const char* name, const mm_vec3& point)
    {
        return select(name) && walk_to_point(point, name);
    }

    // The button of the element's bar offering talk.
    c_scene_ui_button* button_for(c_scene_ui_element* element, c_dialogue_sequence* talk)
    {
        for (c_scene_ui_button* b : buttons_of(element))
            if (c_scene_ui_button_chat* chat = dynamic_cast<c_scene_ui_button_chat*>(b))
                if (chat->dialogue == talk)
                    return b;
        ADD_FAILURE() << "no button for " << (talk ? talk->name.data() : "(none)");
        return nullptr;
    }

    // Presses the button for talk on element and clicks the talk through.
    bool talk(c_scene_ui_element* element, ch3::dialogue_id id)
    {
        c_dialogue_sequence* sequence = chapter->dialogues[id];
        c_scene_ui_button* button = button_for(element, sequence);
        if (!button || !press(element, button, PRESS_TICKS, [&] { return state->dialogue_active; }))
            return false;
        EXPECT_EQ(state->dialogue, sequence);
        return finish_dialogue();
    }

    // A point's bar shows only to a current character close by.
    bool talk_at(ch3::point_id point, ch3::dialogue_id id)
    {
        const mm_vec3 at = chapter->points[point]->position;
        const mm_vec3 d = state->current_character->position - at;
        if (mm_vec3_dot(d, d) > 9.0f && !walk_to_point(at, ch3::point_names[point]))
            return false;
        return talk(chapter->points[point]->element, id);
    }

    // An examine talk that changes nothing: had or passed by, as the seed
    // has it.
    bool maybe_examine(ch3::point_id point, ch3::dialogue_id id)
    {
        return !choose(2) || talk_at(point, id);
    }

    // Brask and Lirenne walk to either side of point, in either order; the
    // one who walks last is current.
    bool pair_to(const mm_vec3& point, float spread = 1.0f)
    {
        for (const char* name : in_any_order<const char*>({"lirenne", "brask"})) {
            const float side = name[0] == 'l' ? -spread : spread * 0.5f;
            if (!bring(name, point + mm_vec3{side, 0.0f, 0.0f}))
                return false;
        }
        return true;
    }

    // The named member steps into the cabin, clicked anywhere on its floor.
    bool board(const char* name)
    {
        const mm_vec3 base = chapter->points[ch3::P_LIFT_BASE]->position;
        // Less a click's own spread along the floor: a spot drawn here is
        // clicked anywhere on the floor.
        const float west = CABIN_WEST + WALK_JITTER;
        const float x = west + (CABIN_EAST - WALK_JITTER - west) * float(choose(101)) / 100.0f;
        if (!bring(name, {x, base.y, base.z}))
            return false;
        // The walk counts as arrived on the way in: where the click leads
        // shows once the member stands.
        c_scene_character_object* walker = state->current_character;
        if (!wait_for([walker] { return walker->action == 0; }, WALK_TICKS, "the member to stand"))
            return false;
        const mm_vec3 d = state->current_character->position - base;
        if (mm_vec3_dot(d, d) < LIFT_BASE_RADIUS * LIFT_BASE_RADIUS)
            return true;
        ADD_FAILURE() << name << " clicked at " << x << " on the cabin's floor stands at "
                      << walker->position.x << ", " << walker->position.y << ", " << walker->position.z;
        return false;
    }

    // The bellhop paces his beat: both wait in its middle, where he is
    // never further than half of it, and the one who came last asks him. A
    // refusal (one of them too far from him) brings both up again, as a
    // player does on seeing the both-near text.
    bool catch_bellhop()
    {
        c_scene_character_object* bellhop = chapter->bellhop;
        c_dialogue_sequence* sequence = chapter->dialogues[ch3::D_DIALOGUE9];
        c_scene_ui_button* button = button_for(bellhop->overhead_element, sequence);
        mm_vec3 middle = bellhop->position;
        if (const c_scene_route_object* beat = bellhop->patrol_route) {
            middle = {0.0f, 0.0f, 0.0f};
            for (uint32_t i = 0; i < beat->points.count(); ++i)
                middle = middle + beat->points[i].position * (1.0f / float(beat->points.count()));
        }
        for (int attempt = 0; button && attempt < 3; ++attempt) {
            if (!pair_to(attempt ? bellhop->position : middle, 0.5f))
                return false;
            const c_scene_ui_element_status& status = state->current_character->overhead_element->status;
            int last = status.timer;
            bool refused = false;
            if (!press(bellhop->overhead_element, button, PRESS_TICKS, [&] {
                    refused = status.timer > last;
                    last = status.timer;
                    return state->dialogue_active || refused;
                }))
                return false;
            if (state->dialogue_active) {
                EXPECT_EQ(state->dialogue, sequence);
                return finish_dialogue();
            }
        }
        ADD_FAILURE() << "the bellhop, at " << bellhop->position.x << ", would not talk with Brask at "
                      << chapter->brask->position.x << " and Lirenne at " << chapter->lirenne->position.x;
        return false;
    }

    // Brask walks up behind the guard, on the side he turns his back on,
    // somewhere a little off him (two units in front of him he sees Brask
    // and shoots), and takes him down.
    bool take_down_from_behind(c_scene_character_object* guard)
    {
        c_scene_ui_button* take_down = nullptr;
        for (c_scene_ui_button* b : buttons_of(guard->overhead_element))
            if (dynamic_cast<c_scene_ui_button_take_down*>(b))
                take_down = b;
        if (!take_down) {
            ADD_FAILURE() << "no take-down offered on " << guard->name.data();
            return false;
        }
        const float off = 1.5f + float(choose(11)) * 0.1f;
        const float behind = guard->walker.facing ? -off : off;
        return select("brask") &&
               walk_to_point(guard->position + mm_vec3{behind, 0.0f, 0.0f}, "behind a bodyguard") &&
               press(guard->overhead_element, take_down, PRESS_TICKS, [guard] { return guard->dead; });
    }

    // One click on the ground for the named member, somewhere about point,
    // with no wait: the next member can be sent on his way at once.
    bool order_walk(const char* name, const mm_vec3& point)
    {
        int x = 0;
        int y = 0;
        // Played exactly, the first choice is the middle of each spread.
        const float along = CLICK_SPREAD * (float((choose(21) + 10) % 21) / 10.0f - 1.0f);
        const float raise =
            CLICK_RAISE_LOW + (CLICK_RAISE_HIGH - CLICK_RAISE_LOW) * float((choose(11) + 5) % 11) / 10.0f;
        if (!select(name) || !pixel_of({point.x + along, point.y + raise, PLAY_PLANE_Z}, &x, &y))
            return false;
        c_scene_character_object* walker = state->current_character;
        click(x, y);
        if (walker->action != 0)
            return true;
        ADD_FAILURE() << name << " was given no walk toward " << point.x << ", " << point.y;
        return false;
    }

    // Right after the confrontation, with a bodyguard coming to Kovrin: both
    // are sent down into the crypt at once, Brask and Lirenne in either
    // order, and stand there out of his sight.
    bool hide_in_crypt()
    {
        const c_scene_path_node* west = state->scene.paths.find_node(mm_string("crypt_west"));
        const c_scene_path_node* east = state->scene.paths.find_node(mm_string("crypt_east"));
        if (!west || !east) {
            ADD_FAILURE() << "the level has no crypt";
            return false;
        }
        const float street_y = chapter->kovrin->position.y;
        float x = west->position.x + 1.0f + float(choose(11)) * 0.2f;
        for (const char* name : in_any_order<const char*>({"lirenne", "brask"})) {
            if (!order_walk(name, {x, west->position.y, west->position.z}))
                return false;
            x += 1.5f;
        }
        const bool down = wait_for(
            [&] {
                return chapter->brask->position.y < street_y - CRYPT_DEPTH &&
                       chapter->lirenne->position.y < street_y - CRYPT_DEPTH && chapter->brask->action == 0 &&
                       chapter->lirenne->action == 0;
            },
            WALK_TICKS, "both down in the crypt");
        if (!down)
            ADD_FAILURE() << "Brask at " << chapter->brask->position.x << ", " << chapter->brask->position.y
                          << ", Lirenne at " << chapter->lirenne->position.x << ", "
                          << chapter->lirenne->position.y;
        return down;
    }

    // Waits in hiding while the alarmed guard walks to Kovrin above the
    // crypt, until he stands there calm again; he never sees the party.
    bool let_pass(c_scene_character_object* guard)
    {
        int highest = guard->alert_level;
        const bool calm = wait_for(
            [&] {
                highest = guard->alert_level > highest ? guard->alert_level : highest;
                return guard->alert_level == C_SCENE_CHARACTER_ALERT_CALM && guard->motion == 0 && !guard->moving;
            },
            WALK_TICKS, "the bodyguard to look round Kovrin and calm down");
        EXPECT_EQ(C_SCENE_CHARACTER_ALERT_SUSPICIOUS, highest) << "the bodyguard saw the party";
        return calm && highest == C_SCENE_CHARACTER_ALERT_SUSPICIOUS;
    }

    bool open_door(ch3::door_id id)
    {
        c_scene_door_object* door = chapter->doors[id];
        return walk_to_point(door->transform.position + mm_vec3{-1.5f, 0.0f, 0.0f}, ch3::door_names[id]) &&
               press_first(door->ui_element) &&
               wait_for([door] { return door->is_open; }, PRESS_TICKS, "the door to open");
    }
};

TEST_P(c_application_state_game_ch3_walkthrough, plays_from_the_street_to_the_lower_church)
{
    play_seed(GetParam());
    record_doors_at_checkpoints = GetParam() == 0;
    chapter = new ch3;
    enter_at(chapter, LEVEL, 0);

    // The intro, whoever walks into it.
    static const char* const ALL[] = {"brask", "tobel", "lirenne"};
    ASSERT_TRUE(select(ALL[choose(3)]));
    ASSERT_TRUE(walk_until(chapter->get_position(mm_string("trigger_intro")),
                           [&] { return state->dialogue_active; }, "the intro"));
    ASSERT_TRUE(finish_dialogue());

    // All three board the lift in any order; the last aboard presses the
    // floor-3 button, which sends them up, and the lift breaks at floor 2.
    for (const char* name : in_any_order<const char*>({"tobel", "lirenne", "brask"}))
        ASSERT_TRUE(board(name));
    ASSERT_TRUE(press_first(chapter->points[ch3::P_LIFT_BASE]->element));
    ASSERT_TRUE(wait_for([&] { return state->dialogue_active; }, 3000, "the lift to break"));
    EXPECT_EQ(state->dialogue, chapter->dialogues[ch3::D_DIALOGUE2]);
    ASSERT_TRUE(finish_dialogue());

    // Tobel reads the toolbox and the switch box in either order, looking
    // the broken lift over first or in between or not at all, then mends
    // the lift.
    ASSERT_TRUE(select("tobel"));
    std::vector<std::pair<ch3::point_id, ch3::dialogue_id>> readings = in_any_order<
        std::pair<ch3::point_id, ch3::dialogue_id>>({{ch3::P_ELEVATOR_TOOLBOX, ch3::D_TOOLS1},
                                                    {ch3::P_ELEVATOR_SWITCHBOX, ch3::D_TOOLS2}});
    if (choose(2))
        readings.insert(readings.begin() + choose(2), {ch3::P_BROKEN_LIFT, ch3::D_LIFTOBSERVATION});
    for (const auto& reading : readings)
        ASSERT_TRUE(talk_at(reading.first, reading.second));
    ASSERT_TRUE(talk_at(ch3::P_BROKEN_LIFT, ch3::D_LIFTOBSERVATION2));

    // The library: all three in any order, the facade looked at or not on
    // the way; the last there asks. Tobel leaves and calls 601 ticks later,
    // while the others look at the archive and the observatory or wait.
    ASSERT_TRUE(maybe_examine(ch3::P_BUILDINGFACADE, ch3::D_BUILDINGFACADE));
    const mm_vec3 library = chapter->points[ch3::P_LIBRARY]->position;
    for (const char* name : in_any_order<const char*>({"tobel", "lirenne", "brask"})) {
        const float side = name[0] == 't' ? 1.0f : name[0] == 'l' ? -1.0f : 0.0f;
        ASSERT_TRUE(bring(name, library + mm_vec3{side, 0.0f, 0.0f}));
    }
    ASSERT_TRUE(talk_at(ch3::P_LIBRARY, ch3::D_DIALOGUE3));
    ASSERT_TRUE(select(choose(2) ? "brask" : "lirenne"));
    ASSERT_TRUE(maybe_examine(ch3::P_ARCHIVEOBS, ch3::D_ARCHIVEOBS));
    ASSERT_TRUE(maybe_examine(ch3::P_OBSERVATORY, ch3::D_OBSERVATORY));
    ASSERT_TRUE(wait_for([&] { return !chapter->waiting_for_tobel; }, 1200, "Tobel's call"));
    ASSERT_TRUE(select(choose(2) ? "brask" : "lirenne"));
    ASSERT_TRUE(walk_to_point(chapter->tobel->position + mm_vec3{1.0f, 0.0f, 0.0f}, "Tobel"));
    ASSERT_TRUE(talk(chapter->tobel->overhead_element, ch3::D_DIALOGUE4));

    // The hotel.
    ASSERT_TRUE(open_door(ch3::DOOR_GATE_1));
    ASSERT_TRUE(pair_to(chapter->points[ch3::P_HOTEL_SIGN]->position));
    ASSERT_TRUE(talk_at(ch3::P_HOTEL_SIGN, ch3::D_DIALOGUE5));
    ASSERT_TRUE(pair_to(chapter->points[ch3::P_POS_HOTEL_DOOR]->position));
    ASSERT_TRUE(talk_at(ch3::P_POS_HOTEL_DOOR, ch3::D_DIALOGUE6));
    ASSERT_TRUE(pair_to(chapter->points[ch3::P_GUESTBOOK]->position));
    ASSERT_TRUE(talk_at(ch3::P_GUESTBOOK, ch3::D_DIALOGUE7));
    // The hotel room is Brask's alone to look at.
    if (choose(2)) {
        ASSERT_TRUE(select("brask"));
        ASSERT_TRUE(talk_at(ch3::P_HOTELROOM, ch3::D_HOTELROOM));
    }
    ASSERT_TRUE(pair_to(chapter->points[ch3::P_KOVRIN_ROOM]->position));
    ASSERT_TRUE(talk_at(ch3::P_KOVRIN_ROOM, ch3::D_DIALOGUE8));
    ASSERT_TRUE(maybe_examine(ch3::P_SECONDARY_KOVRIN_ROOM, ch3::D_KOVRINROOM));

    // The bellhop, caught on his beat.
    ASSERT_TRUE(catch_bellhop());

    // The baths, both there, or passed by.
    if (choose(2)) {
        ASSERT_TRUE(pair_to(chapter->points[ch3::P_TURKISHBATH]->position));
        ASSERT_TRUE(talk_at(ch3::P_TURKISHBATH, ch3::D_TURKISHBATH));
    }

    // The cemetery.
    ASSERT_TRUE(open_door(ch3::DOOR_GATE_2));
    ASSERT_TRUE(maybe_examine(ch3::P_ARBOREUM, ch3::D_ARBOREUM));
    ASSERT_TRUE(pair_to(chapter->points[ch3::P_CEMETERY_ENTRANCE]->position));
    ASSERT_TRUE(talk_at(ch3::P_CEMETERY_ENTRANCE, ch3::D_DIALOGUE10));

    // The first bodyguard stands between the gate and Kovrin with his back
    // to the party: he is taken down first. Then Kovrin is confronted while
    // the second one lives, or after him, as the seed has it.
    ASSERT_EQ(2u, chapter->bodyguards.count());
    ASSERT_TRUE(take_down_from_behind(chapter->bodyguards[0]));
    if (!choose(2)) {
        // The talk only alarms the second one, who comes to look round
        // Kovrin: the party goes down into the crypt before he is near,
        // lets him come to Kovrin above them and takes him from behind.
        ASSERT_TRUE(pair_to(chapter->kovrin->position));
        ASSERT_TRUE(talk(chapter->kovrin->overhead_element, ch3::D_DIALOGUE11A));
        c_scene_character_object* guard = chapter->bodyguards[1];
        EXPECT_EQ(C_SCENE_CHARACTER_ALERT_SUSPICIOUS, guard->alert_level);
        ASSERT_TRUE(hide_in_crypt());
        ASSERT_TRUE(let_pass(guard));
        EXPECT_LT(std::fabs(guard->position.x - chapter->kovrin->position.x), ABOUT_KOVRIN)
            << "the bodyguard looks round Kovrin";
    }
    for (uint32_t i = 0; i < chapter->bodyguards.count(); ++i) {
        if (!chapter->bodyguards[i]->dead) {
            ASSERT_TRUE(take_down_from_behind(chapter->bodyguards[i]));
        }
    }
    ASSERT_TRUE(wait_for([&] { return !chapter->kovrin_waiting; }, 10, "Kovrin's real talk"));
    ASSERT_TRUE(pair_to(chapter->kovrin->position));
    ASSERT_TRUE(talk(chapter->kovrin->overhead_element, ch3::D_DIALOGUE11));

    // Lirenne walks to the lower church; her talk there ends the chapter.
    ASSERT_TRUE(wait_for([&] { return !chapter->lirenne_walking; }, 3000, "Lirenne at the lower church"));
    ASSERT_TRUE(walk_to_point(chapter->lirenne->position + mm_vec3{-1.0f, 0.0f, 0.0f}, "Lirenne"));
    ASSERT_TRUE(talk(chapter->lirenne->overhead_element, ch3::D_DIALOGUE12));
    ASSERT_TRUE(state->chapter_complete);

    EXPECT_EQ(saved_checkpoints, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    for (auto* n = state->party.head(); n; n = n->next)
        EXPECT_FALSE(n->payload->dead);

    tick(COMPLETE_TICKS);
    EXPECT_TRUE(app_data.change_state);
    EXPECT_EQ(app_data.next_state_id, 3);
    EXPECT_EQ(app_data.save_data.current_level, 4);
    EXPECT_GE(app_data.save_data.completed_levels, 3);
    EXPECT_EQ(app_data.save_data.current_checkpoint, 0);

    // Played exactly: each checkpoint saved on the way, resumed, has its doors as the play left them.
    if (GetParam() == 0)
        expect_resumed_doors_as_played(3);
}

INSTANTIATE_TEST_SUITE_P(seeds, c_application_state_game_ch3_walkthrough, ::testing::ValuesIn(walkthrough_seeds()));

// The hotel's locked side doors need a key nobody carries, or Lirenne's
// picks: Brask and Tobel asking from afar walk up and are told so.
TEST_F(c_application_state_game_ch3_walkthrough, a_locked_door_answers_whoever_asks_from_afar)
{
    // From the broken lift, with no talk waiting on the way down.
    enter_at(new ch3, LEVEL, 1);
    chapter = static_cast<ch3*>(state.get());
    c_scene_door_object* door = state->scene.doors.find(mm_string("sis03"));
    ASSERT_TRUE(door && door->is_locked);
    for (const char* name : {"brask", "tobel"}) {
        SCOPED_TRACE(name);
        // Three units from the door's middle: the walk goes round by the
        // stairs to the door's near end.
        ASSERT_TRUE(bring(name, {3.0f, 0.0f, 0.0f}));
        std::vector<c_scene_ui_button*> offered;
        for (c_scene_ui_button* b : buttons_of(door->ui_element))
            if (b->is_available)
                offered.push_back(b);
        ASSERT_EQ(1u, offered.size()) << "the key's lock only: the picks are Lirenne's";
        c_scene_character_object* asker = state->current_character;
        ASSERT_TRUE(press(door->ui_element, offered[0]));
        EXPECT_GT(asker->overhead_element->status.timer, 0) << "the missing key is named";
        EXPECT_TRUE(door->is_locked);
        tick(130);
    }
}

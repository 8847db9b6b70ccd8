// Chapter 6 on the builder's level "oph": each checkpoint as set-up leaves
// it, the stage lifts' balance, the sandbags, the power switch, the exit and
// the texts of every language.
#include "game/chapters/ch6/c_application_state_game_ch6.h"

#include "game/play/c_scene_ui_button_chat.h"
#include "game/play/c_scene_ui_button_trigger.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/records/c_local_table.h"
#include "game/ui/c_ui_element_objective.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "tests/engine/audio/fake_sound_engine_fixture.h"
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using ch6 = c_application_state_game_ch6;

// The points that the checkpoint table expects to carry a button at each of its checkpoints, on
// top of the ones that belong to the stage of play.
const std::set<std::string> LOOKS = {"street_obs_1", "street_obs_2", "opera_obs_1", "office_obs_1"};

// Takes its set by value, so the caller's set stays as it was and the enlarged copy is returned. A
// name given twice counts once.
std::set<std::string> with_looks(std::set<std::string> more)
{
    more.insert(LOOKS.begin(), LOOKS.end());
    return more;
}

// Drives the chapter without walks or clicks. A test enters a checkpoint, calls the chapter's
// handlers directly and reads its fields, so whether a button is offered has to be checked apart
// from what its press does.
class c_application_state_game_ch6_test : public c_chapter_driver_test {
protected:
    // An unchecked cast, valid while the state entered is a ch6. The tests that enter a chapter
    // more than once fetch the pointer anew after each entry instead of keeping it across leave().
    ch6* chapter() { return static_cast<ch6*>(state.get()); }

    void enter_checkpoint(int32_t checkpoint) { enter_at(new ch6, 6, checkpoint); }

    // The points of interest that carry at least one button.
    std::set<std::string> points_with_buttons()
    {
        // The set is compared whole, so a button on an unexpected point fails a test just as a
        // missing one does. A null point is skipped and so reads as a point without buttons.
        std::set<std::string> names;
        for (int i = 0; i < ch6::POINT_COUNT; ++i)
            if (chapter()->points[i] && !buttons_of(chapter()->points[i]->element).empty())
                names.insert(ch6::POINT_NAMES[i]);
        return names;
    }

    // The ids the trigger buttons on an element carry (0 for another id or
    // another kind of button).
    std::vector<int> ids_on(c_scene_entity_object* point)
    {
        std::vector<int> ids;
        for (c_scene_ui_button* b : buttons_of(point ? point->element : nullptr)) {
            // For another kind of button the cast gives null, the loop condition fails at once and
            // the id stays 0.
            auto* trigger = dynamic_cast<c_scene_ui_button_trigger*>(b);
            int id = 0;
            // Starts at 1 because 0 stands for no match. An id the chapter has cleared is null in
            // ids, so a button still holding the old trigger also reads as 0.
            for (int i = 1; trigger && i < ch6::ID_COUNT; ++i)
                id = trigger->trigger == chapter()->ids[i] ? i : id;
            ids.push_back(id);
        }
        return ids;
    }

    // The sandbag buttons on the platform points 1 to 4, as their ids.
    std::vector<std::vector<int>> platform_buttons()
    {
        // Entry 0 of the result belongs to platform 1, so {{}, {6}, {}, {}} means that platform 2
        // alone offers a button, with id 6.
        std::vector<std::vector<int>> out;
        for (int k = 1; k <= ch6::PLATFORM_COUNT; ++k)
            out.push_back(ids_on(chapter()->platform(k)->carried_point));
        return out;
    }

    // Hands over whatever pointer ids holds now, whether or not a button offers it. Once a press
    // has cleared its id this would pass null, so a test that repeats such a press must keep the
    // pointer from before.
    void press_id(int id) { chapter()->on_trigger(context(), &app_data, chapter()->ids[id]); }

    // Showing a text sets this timer above 0. To tie a text to one press, set the timer to 0
    // before that press.
    int status_ticks(c_scene_character_object* c) { return c->overhead_element->status.timer; }

    fake_sound_log sound_log; // outlives the context, which owns the fake engine once a test installs it
};

} // namespace

// Each checkpoint rebuilt as set-up leaves it; nothing the chapter looks up
// is missing from level, script or texts.
TEST_F(c_application_state_game_ch6_test, each_checkpoint_is_rebuilt_from_the_level)
{
    struct checkpoint_case {
        int32_t checkpoint;
        std::vector<std::string> party;
        const char* objective_at;
        std::set<std::string> buttons;
        bool power_on;
        // Stands for the exit opened with Fennick in the party's faction. It is false at
        // checkpoint 5, where the door is open but his faction is not the party's; the door check
        // below adds that case itself.
        bool exit_open;
    };
    const checkpoint_case cases[] = {
        {0, {"lirenne"}, "entity_phone_box", with_looks({"entity_phone_box"}), false, false},
        {1, {"lirenne", "fennick"}, "lifter_button_1", with_looks({"entity_access_1", "entity_access_2"}), false,
         false},
        {2, {"lirenne", "fennick"}, "power_switch", with_looks({"power_switch"}), false, false},
        {3, {"lirenne", "fennick"}, "entity_exit",
         with_looks({"lifter_button_1", "lifter_button_2", "lifter_button_3", "lifter_button_4", "entity_exit",
                     "sandbag_a", "sandbag_b"}),
         true, false},
        {4, {"lirenne", "fennick"}, "entity_kovrin", with_looks({"entity_kovrin"}), false, true},
        {5, {"lirenne", "fennick"}, "entity_escape", with_looks({"entity_escape"}), false, false},
    };
    for (const checkpoint_case& k : cases) {
        SCOPED_TRACE(k.checkpoint);
        enter_checkpoint(k.checkpoint);
        // Look-ups that fail during set-up are found by their printed message, so changing the
        // wording of those messages would blind these two checks.
        EXPECT_EQ(std::string::npos, printed.find("unable to find")) << printed;
        EXPECT_EQ(std::string::npos, printed.find("not found")) << printed;
        ch6* c = chapter();
        ASSERT_NE(nullptr, c->lirenne);
        ASSERT_NE(nullptr, c->fennick);
        EXPECT_EQ(k.party, party_names());
        EXPECT_EQ(c->lirenne, state->current_character);
        // Holds at checkpoints 0 too, where the party is Lirenne alone: being playable does not
        // put him in the party.
        EXPECT_TRUE(c->fennick->playable);
        for (int i = 0; i < ch6::POINT_COUNT; ++i)
            ASSERT_NE(nullptr, c->points[i]) << ch6::POINT_NAMES[i];
        for (int k2 = 1; k2 <= 4; ++k2) {
            ASSERT_NE(nullptr, c->platform(k2)->platform_model) << k2;
            ASSERT_NE(nullptr, c->platform(k2)->carried_point) << k2;
        }
        ASSERT_NE(nullptr, c->free_sandbag_a);
        ASSERT_NE(nullptr, c->free_sandbag_b);

        // Turns the objective's point name into a position. A name that matches no point would
        // leave the origin here, and the goal would be compared with that.
        mm_vec3 at = {0, 0, 0};
        for (int i = 0; i < ch6::POINT_COUNT; ++i)
            if (std::string(ch6::POINT_NAMES[i]) == k.objective_at)
                at = c->points[i]->position;
        ASSERT_TRUE(state->objective->active);
        EXPECT_NEAR(at.x, state->objective->goal.x, 1e-4f);
        // The goal hangs 3.6 above its point: for a point at height 2.0 it is expected at 5.6.
        EXPECT_NEAR(at.y + 3.6f, state->objective->goal.y, 1e-4f);
        EXPECT_EQ(k.buttons, points_with_buttons());
        // A cleared power id is the sign that the switch has been used. The table expects it
        // cleared at checkpoint 3 but still set at 4 and 5, so it does not mark all later stages.
        EXPECT_EQ(k.power_on, c->ids[ch6::ID_POWER] == nullptr);
        // From checkpoint 2 the play is past "dialogue2", which gave the
        // party the inner doors; checkpoint 5 is past "dialogue4", which
        // opened the exit behind the two.
        const bool exit_open = k.exit_open || k.checkpoint == 5;
        EXPECT_EQ(exit_open, c->doors[ch6::OPH_EXIT]->is_open);
        EXPECT_EQ(!exit_open, c->doors[ch6::OPH_EXIT]->is_locked);
        EXPECT_EQ(k.exit_open, c->fennick->faction == c_scene_faction::party);
        // Before checkpoint 2 both inner doors are locked and their buttons withheld; from 2 on
        // neither holds.
        const bool inside = k.checkpoint >= 2;
        for (ch6::door_id d : {ch6::OPH_DOOR_1, ch6::OPH_DOOR_2}) {
            EXPECT_EQ(!inside, c->doors[d]->is_locked) << d;
            EXPECT_EQ(!inside, c->doors[d]->buttons_withheld) << d;
        }
        leave();
    }
}

// A pair moves only while its platforms' weights differ by less than 0.75;
// a press while it moves does nothing.
TEST_F(c_application_state_game_ch6_test, a_lift_pair_moves_only_when_its_platforms_balance)
{
    struct balance_case {
        const char* what;
        int lirenne_on, fennick_on; // platform, 0 for neither
        bool bag_on_1, bag_on_2;
        bool moves;
    };
    // A person weighs 1.0 and a sandbag 0.5, so the differences are 2.0, 0, 0.5, 0.5 and 1.0. The
    // middle three are below 0.75 and move.
    const balance_case cases[] = {
        {"both on 1, nobody on 2: 2.0 against 0", 1, 1, false, false, false},
        {"one on each: 1.0 against 1.0", 1, 2, false, false, true},
        {"one on each and a sandbag: 1.5 against 1.0", 1, 2, true, false, true},
        {"one against a sandbag: 1.0 against 0.5", 1, 0, false, true, true},
        {"one alone: 1.0 against 0", 1, 0, false, false, false},
    };
    for (const balance_case& k : cases) {
        SCOPED_TRACE(k.what);
        // Entering afresh for each case keeps the sandbags and moving platforms of one case out of
        // the next.
        enter_checkpoint(3);
        ch6* c = chapter();
        // Slot 0 is a filler so that a platform's number is its index. The value 0 for "neither"
        // is tested before the array is read.
        c_stage_lift* platforms[3] = {nullptr, c->platform(1), c->platform(2)};
        // Whoever is on a platform stands on its floor, at one of its nodes.
        auto stand_at = [](c_scene_character_object* who, c_scene_path_node* node) {
            who->walker.node = node;
            // Without a link the walker is at its node and not on the way between two.
            who->walker.link = nullptr;
            if (node)
                who->position = node->position;
        };
        // Lirenne takes the platform's first node and Fennick its second, so they have a place
        // each when both are on platform 1.
        stand_at(c->lirenne, k.lirenne_on ? platforms[k.lirenne_on]->platform_node_1 : nullptr);
        stand_at(c->fennick, k.fennick_on ? platforms[k.fennick_on]->platform_node_2 : nullptr);
        // The visibility of a platform's sandbag model is what says it is loaded, so setting it
        // puts a bag there without anyone carrying one.
        platforms[1]->sandbag_model->visible = k.bag_on_1;
        platforms[2]->sandbag_model->visible = k.bag_on_2;
        // Cleared so that a running timer after the press can come from nothing but the refusal.
        c->lirenne->overhead_element->status.timer = 0;

        press_id(ch6::ID_PAIR_A);
        EXPECT_EQ(k.moves, platforms[1]->moving);
        EXPECT_EQ(k.moves, platforms[2]->moving);
        EXPECT_FALSE(c->pair_b.first.moving) << "the other pair stays";
        EXPECT_EQ(!k.moves, status_ticks(c->lirenne) > 0) << "the refusal shows over the current character";
        if (k.moves) {
            const float target = platforms[1]->target_height;
            // With both off, the three moving cases differ by 0, 0.5 and 0.5, still under 0.75.
            // Balance would not stop the second press, so an unchanged target shows that it was
            // ignored because the pair is moving.
            c->lirenne->walker.node = c->fennick->walker.node = nullptr;
            press_id(ch6::ID_PAIR_A);
            EXPECT_TRUE(platforms[1]->moving);
            EXPECT_EQ(target, platforms[1]->target_height) << "a press while moving does nothing";
            // Ignored is not refused: no text appears either.
            EXPECT_EQ(0, status_ticks(c->lirenne));
        }
        leave();
    }
}

// Pick-ups, drops and takes, the buttons offered while carrying and not,
// and the ids still recognised on later presses.
TEST_F(c_application_state_game_ch6_test, sandbags_are_carried_between_the_free_places_and_the_platforms)
{
    enter_checkpoint(3);
    ch6* c = chapter();
    const std::vector<std::vector<int>> none = {{}, {}, {}, {}};
    EXPECT_EQ(none, platform_buttons()) << "the platforms start empty";
    EXPECT_EQ(std::vector<int>{ch6::ID_SANDBAG_A}, ids_on(c->points[ch6::SANDBAG_A]));
    EXPECT_EQ(std::vector<int>{ch6::ID_SANDBAG_B}, ids_on(c->points[ch6::SANDBAG_B]));

    press_id(ch6::ID_SANDBAG_A);
    EXPECT_TRUE(c->lirenne_carrying);
    EXPECT_FALSE(c->free_sandbag_a->visible);
    EXPECT_EQ(nullptr, c->ids[ch6::ID_SANDBAG_A]) << "a pick-up clears its id";
    EXPECT_GT(status_ticks(c->lirenne), 0);
    EXPECT_TRUE(ids_on(c->points[ch6::SANDBAG_A]).empty());
    EXPECT_TRUE(ids_on(c->points[ch6::SANDBAG_B]).empty()) << "no pick-ups while carrying";
    // Platform k has id k + 4, so the drops run from 5 to 8. The same id drops or takes, depending
    // on whether the current character carries a bag.
    const std::vector<std::vector<int>> drops = {{5}, {6}, {7}, {8}};
    EXPECT_EQ(drops, platform_buttons());

    // A second pick-up is refused with its text; B and its button stay.
    c_scene_position_trigger* b_id = c->ids[ch6::ID_SANDBAG_B];
    c->lirenne->overhead_element->status.timer = 0;
    // Button B is withdrawn while Lirenne carries, so its trigger is sent directly to reach the
    // refusal in the handler.
    c->on_trigger(context(), &app_data, b_id);
    EXPECT_GT(status_ticks(c->lirenne), 0);
    EXPECT_TRUE(c->free_sandbag_b->visible);
    EXPECT_EQ(b_id, c->ids[ch6::ID_SANDBAG_B]);
    c->refresh_sandbag_buttons(context());

    // Drop on platform 2, take it again, drop it again: the same id works on
    // every press.
    for (int press = 0; press < 3; ++press) {
        SCOPED_TRACE(press);
        press_id(6);
        // Presses 0 and 2 drop and press 1 takes, which leaves platform 2 loaded and Lirenne's
        // hands empty for the checks below.
        const bool dropped = press % 2 == 0;
        EXPECT_EQ(dropped, c->platform(2)->sandbag_model->visible);
        EXPECT_EQ(!dropped, c->lirenne_carrying);
    }
    const std::vector<std::vector<int>> one_loaded = {{}, {6}, {}, {}};
    EXPECT_EQ(one_loaded, platform_buttons()) << "not carrying: take from the loaded platform only";
    EXPECT_EQ(std::vector<int>{ch6::ID_SANDBAG_B}, ids_on(c->points[ch6::SANDBAG_B]));

    // Fennick picks B; with him current, drops go to the empty platforms.
    state->current_character = c->fennick;
    press_id(ch6::ID_SANDBAG_B);
    EXPECT_TRUE(c->fennick_carrying);
    const std::vector<std::vector<int>> drops_but_2 = {{5}, {}, {7}, {8}};
    EXPECT_EQ(drops_but_2, platform_buttons());
    // Id 6 is not offered now; sent anyway, it must leave the bag in Fennick's hands.
    press_id(6);
    EXPECT_TRUE(c->fennick_carrying) << "a loaded platform takes no second sandbag";
    // Each round begins with Fennick carrying: drop, take, drop, and a fourth press takes the bag
    // back for the next platform. At the end platform 2 alone is loaded.
    for (int id : {5, 7, 8}) {
        press_id(id);
        press_id(id);
        press_id(id);
        EXPECT_TRUE(c->platform(id - 4)->sandbag_model->visible) << id << ": dropped on the third press";
        EXPECT_FALSE(c->fennick_carrying);
        press_id(id);
        EXPECT_TRUE(c->fennick_carrying);
    }

    // The pair ids too are recognised again and again.
    c->lirenne->walker.node = c->platform(1)->platform_node_1;
    // Platform 2 still holds its bag, so pair A stands at 1.0 against 1.5 and may move. The bag in
    // Fennick's hands must not count, or 1.0 against 2.0 would be refused.
    c->fennick->walker.node = c->platform(2)->platform_node_1;
    for (int id : {ch6::ID_PAIR_A, ch6::ID_PAIR_B}) {
        c_stage_lift_pair& pair = id == ch6::ID_PAIR_A ? c->pair_a : c->pair_b;
        int moves = 0;
        for (int press = 0; press < 3; ++press) {
            // Pair B is platforms 3 and 4, both empty by now, so one person on each gives 1.0
            // against 1.0.
            if (id == ch6::ID_PAIR_B) {
                c->lirenne->walker.node = c->platform(3)->platform_node_1;
                c->fennick->walker.node = c->platform(4)->platform_node_1;
            }
            press_id(id);
            moves += pair.first.moving ? 1 : 0;
            // A press on a moving pair does nothing, so the ride is run to its end before the next
            // one. The cap ends the loop should a platform never stop.
            for (int t = 0; t < 20000 && (pair.first.moving || pair.second.moving); ++t)
                pair.update(context(), &state->scene);
        }
        EXPECT_EQ(3, moves) << id;
    }
}

// The power switch gives the lift buttons, the exit's and checkpoint 3
// once; resumed at 3, the power comes on without a new save.
TEST_F(c_application_state_game_ch6_test, the_power_switch_gives_the_lifts_and_the_exit_once)
{
    enter_checkpoint(2);
    ch6* c = chapter();
    c_save_data saved;
    ASSERT_EQ(std::vector<int>{ch6::ID_POWER}, ids_on(c->points[ch6::POWER_SWITCH]));
    // Kept because the first press clears the id, and the second press below needs the same
    // trigger.
    c_scene_position_trigger* power = c->ids[ch6::ID_POWER];
    c->on_trigger(context(), &app_data, power);
    EXPECT_TRUE(ids_on(c->points[ch6::POWER_SWITCH]).empty());
    EXPECT_EQ(nullptr, c->ids[ch6::ID_POWER]);
    // The two lifter buttons of a pair carry one id, so either of them sends the whole pair
    // moving.
    for (int i : {ch6::LIFTER_BUTTON_1, ch6::LIFTER_BUTTON_2})
        EXPECT_EQ(std::vector<int>{ch6::ID_PAIR_A}, ids_on(c->points[i]));
    for (int i : {ch6::LIFTER_BUTTON_3, ch6::LIFTER_BUTTON_4})
        EXPECT_EQ(std::vector<int>{ch6::ID_PAIR_B}, ids_on(c->points[i]));
    ASSERT_EQ(1u, buttons_of(c->points[ch6::EXIT]->element).size());
    ASSERT_TRUE(read_saved(&saved));
    EXPECT_EQ(3, saved.current_checkpoint);
    EXPECT_EQ(3, app_data.save_data.current_checkpoint);

    // Were the buttons handed out again, these counts would be 2.
    c->on_trigger(context(), &app_data, power);
    EXPECT_EQ(1u, buttons_of(c->points[ch6::LIFTER_BUTTON_1]->element).size()) << "a second press gives nothing";
    EXPECT_EQ(1u, buttons_of(c->points[ch6::EXIT]->element).size());
    leave();

    // Puts 0 in the save first, so that a save made while resuming at 3 would show as a changed
    // number.
    app_data.save_data.current_checkpoint = 0;
    app_data.save_data.save(context());
    enter_checkpoint(3);
    EXPECT_EQ(nullptr, chapter()->ids[ch6::ID_POWER]);
    ASSERT_TRUE(read_saved(&saved));
    EXPECT_EQ(0, saved.current_checkpoint) << "resuming at 3 saves nothing";
}

// The end of "dialogue4" opens the exit by its kind, makes its links
// passable, hides its shrouds and takes Fennick into the player's faction.
TEST_F(c_application_state_game_ch6_test, the_exit_opens_with_the_sound_of_its_kind)
{
    const struct {
        int32_t pivot;
        const char* sound; // the start of the file the opening plays, or none
    } cases[] = {{0, "audio/doors/jh_woodendoor"}, {1, "audio/doors/jh_woodendoor"}, {2, "audio/doors/jh_hatch_open"},
                 {5, "audio/doors/jh_hatch_open"}, {6, nullptr}};
    context()->sound_device.engine = fake_sound_engine_create(&sound_log);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.pivot);
        enter_checkpoint(3);
        ch6* c = chapter();
        c_scene_door_object* exit = c->doors[ch6::OPH_EXIT];
        // Overrides the level's own pivot after set-up, so that one door can stand in for each
        // kind.
        exit->pivot = k.pivot;
        // The listener is placed at the door so that distance cannot be the reason for a missing
        // sound.
        state->scene.audio.listener_position = exit->transform.position;
        // Drops what set-up played, leaving the opening's own calls to be counted.
        sound_log.take();
        c->on_dialogue_end(context(), &app_data, c->dialogues[ch6::DIALOGUE4]);
        EXPECT_TRUE(exit->is_open);
        EXPECT_FALSE(exit->is_locked);
        EXPECT_FALSE(static_cast<c_scene_ui_element_multibox*>(exit->ui_element)->button_bar.is_suppressed);
        // The way through is a link in each direction, and both must be passable for walking in
        // and out.
        const c_scene_path_link* link = exit->path_node_0->find_link_to(exit->path_node_1);
        ASSERT_NE(nullptr, link);
        EXPECT_TRUE(link->passable);
        EXPECT_TRUE(link->opposite->passable);
        EXPECT_EQ(c_scene_faction::party, c->fennick->faction);
        std::vector<std::string> door_sounds;
        // Searching backwards from position 0 can match at the very start alone, so this is a test
        // for the prefix that drops other sounds and other calls.
        for (const std::string& call : sound_log.take())
            if (call.rfind("play data/rom/audio/doors/", 0) == 0)
                door_sounds.push_back(call);
        if (!k.sound) {
            EXPECT_TRUE(door_sounds.empty());
        } else {
            ASSERT_EQ(1u, door_sounds.size());
            // The beginning of the path is compared, so the rest of the file name may vary.
            EXPECT_EQ(0u, door_sounds[0].find(std::string("play data/rom/") + k.sound)) << door_sounds[0];
        }
        leave();
    }
}

// Every key the chapter and its script use has a row in all thirteen
// tables.
TEST_F(c_application_state_game_ch6_test, every_key_has_a_row_in_every_language)
{
    enter_checkpoint(0);
    std::vector<std::string> keys = {
        "LOC_TITLE_ACT3", "LOC_TITLE_CHAPTER6", "LOC_TITLE_CH6", "LOC_CHARACTER_NAME_FENNICK",
        "LOC_INSTRUCTION_CH6_USE_PHONE", "LOC_INSTRUCTION_CH6_ACCESS_OPERA_HOUSE", "LOC_INSTRUCTION_CH6_ACCESS_ROOF",
        "LOC_INSTRUCTION_CH6_ACTIVATE_POWER", "LOC_INSTRUCTION_CH6_ASSASSINATE_OSZLAN",
        "LOC_INSTRUCTION_CH6_ALREADY_CARRYING", "LOC_INSTRUCTION_CH6_PICKED_UP",
        "LOC_INSTRUCTION_CH6_PLATFORM_NOT_BALANCED", "LOC_INSTRUCTION_CH2_ESCAPE",
        "LOC_INSTRUCTION_GAME_BOTH_CHARACTERS_MUST_BE_NEAR",
    };
    const c_dialogue_script& script = chapter()->script;
    for (uint32_t s = 0; s < script.sequences.count(); ++s)
        for (uint32_t i = 0; i < script.sequences[s].messages.count(); ++i) {
            // A speaker's name and the spoken line are both table keys, so a new message in the
            // script is covered here without touching the list above.
            keys.push_back(script.sequences[s].messages[i].character_name.data());
            keys.push_back(script.sequences[s].messages[i].dialogue.data());
        }
    for (int i = 0; i < ch6::DIALOGUE_COUNT; ++i)
        EXPECT_NE(nullptr, chapter()->dialogues[i]) << ch6::DIALOGUE_NAMES[i];
    for (uint32_t language = 0; language < 13; ++language) {
        c_local_table table;
        table.load(&context()->file_system, language);
        // A missing key is noticed by what get_text prints, not by its result. Capture begins
        // after the load, so messages from loading do not count as missing keys.
        testing::internal::CaptureStdout();
        for (const std::string& key : keys)
            table.get_text(key.c_str());
        const std::string missing = testing::internal::GetCapturedStdout();
        // Does not stop the loop, so one run reports the missing keys of all the languages.
        EXPECT_EQ("", missing) << c_local_table::get_language_code(language).data();
    }
}

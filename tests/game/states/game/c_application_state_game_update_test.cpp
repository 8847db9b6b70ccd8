// The chapter's update step: the orders in-world buttons give and their
// pending execution, the coin pass, coins collected, failure, completion,
// what pausing stops and what it lets run, and the trigger areas.
#include "tests/game/states/game/c_application_state_game_step_fixture.h"

#include "game/play/c_scene_ui_button_open_door.h"
#include "game/play/c_scene_ui_button_shoot_character.h"
#include "game/play/c_scene_ui_element_button_cover.h"
#include "game/play/c_scene_ui_element_status.h"
#include "game/ui/c_ui_element_blinking_image.h"
#include "game/ui/c_ui_element_move_order.h"
#include "game/ui/c_ui_element_vidi_printer.h"
#include "game/world/c_scene_mesh_shroud.h"
#include "game/world/doors/c_scene_door_object.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_material.h"
#include "engine/net/mm_http_message.h"
#include "engine/ui/mm_ui_element_graphic.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Steps a chapter through small hand-built scenes and checks what update() leaves in the game, the
// characters and the save data. Orders enter through post(), which returns the queued action so
// that the test can fill in its door, guard or coin before step() consumes it. An order out of
// reach becomes the pending one while its performer walks; one given where the performer stands is
// carried out in that same step. Many tests switch level_running off to hold the world still, and
// those that loop over cases first put back whatever the last case changed.
class c_application_state_game_update : public c_game_step_test {
protected:
    // A closed door between n6 (x 12) and n7 (x 14), with its two shrouds
    // shown.
    c_scene_door_object* add_door()
    {
        c_scene_door_object* door = game.scene.doors.add_door(&unit.context, "cellar", "doors/leaf.mmm", 13.0f,
                                                              0.0f, 0.0f);
        // attach_to_path_links() takes no arguments and works from the door's own nodes, so both
        // have to be set before it is called.
        door->path_node_0 = game.scene.paths.nodes[6];
        door->path_node_1 = game.scene.paths.nodes[7];
        door->attach_to_path_links();
        // The door keeps the addresses of the fixture's two shrouds, so a second door made by this
        // helper in one test would share them with the first.
        door->shroud_0 = &shroud_0;
        door->shroud_1 = &shroud_1;
        return door;
    }

    // Counts the maker events of id waiting in the saved queue.
    int events_of(int event_id)
    {
        int n = 0;
        // Parameter values are stored as text, so the id is compared as text too; wrapping both
        // sides in std::string compares characters and not buffer addresses.
        const std::string id = std::to_string(event_id);
        for (auto* node = app_data.save_data.messages.pending.head(); node; node = node->next)
            for (uint32_t i = 0; i < node->payload->params.count(); ++i)
                n += std::string(node->payload->params[i].first.data()) == "event_id" &&
                             std::string(node->payload->params[i].second.data()) == id
                         ? 1
                         : 0;
        return n;
    }

    // A closed hatch in the floor of a landing, over the fixture's ladder:
    // its head n16 (6, 4), its foot n3 (6, 0); the landing runs east to
    // (10, 4), where Brask stands. The hatch's approach point lies a unit
    // below it, down the ladder.
    c_scene_door_object* add_hatch_over_ladder()
    {
        c_scene_path_node* head = game.scene.paths.nodes[16];
        c_scene_path_node* landing = game.scene.paths.add_node(10.0f, 4.0f, 0.0f);
        // Without this link the landing would be cut off from the ladder, and Brask could not walk
        // from (10, 4) to the head at (6, 4).
        link(head, landing);
        c_scene_door_object* hatch =
            game.scene.doors.add_door(&unit.context, "hatch", "doors/leaf.mmm", 6.0f, 3.95f, 0.0f);
        hatch->pivot = 2;
        hatch->hatch_buttons = true;
        hatch->path_node_0 = head;
        hatch->path_node_1 = game.scene.paths.nodes[3];
        hatch->attach_to_path_links();
        hatch->update_path_links();
        game.place_character(brask, landing->position);
        return hatch;
    }

    // Steps until the pending order is carried out, then 400 more.
    void carry_out_order()
    {
        // The posted order becomes pending only once a step has consumed it. Without this first
        // step the loop below would find pending_active false and end at once.
        step();
        // The limit of 600 turns an order that is never reached into a failed assertion instead of
        // an endless loop.
        for (int i = 0; game.pending_active && i < 600; ++i)
            step();
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_FALSE(game.pending_active) << "the order was never carried out";
        EXPECT_GT(brask->position.x, 6.0f) << "carried out from the landing, within reach";
        // Carrying out the order need not end the walk: through an opened hatch the performer
        // climbs on. The extra steps let him come to rest before the caller looks at his position.
        step(400);
    }

    // The hatch is at y 3.95, so a unit below is 2.95, on the ladder between its head at y 4 and
    // its foot at y 0.
    const mm_vec3 hatch_approach = {6.0f, 2.95f, 0.0f};
    c_scene_mesh_shroud shroud_0;
    c_scene_mesh_shroud shroud_1;
};

TEST_F(c_application_state_game_update, two_actions_in_one_step_are_both_consumed_and_the_second_is_pending)
{
    c_scene_door_object* door = add_door();
    // Both orders lie well away from Brask, so neither can be carried out in this step and the
    // later one has to wait as the pending order.
    c_scene_ui_action* first = post(c_scene_ui_action::OPEN_DOOR, {26.0f, 0.0f, 0.0f});
    first->door = door;
    c_scene_ui_action* second = post(c_scene_ui_action::UNLOCK_DOOR, {28.0f, 0.0f, 0.0f});
    second->door = door;

    step();

    EXPECT_EQ(0u, game.scene_ui.actions.count());
    // Compares addresses: the pending order is the very object that was posted, so the step must
    // keep it alive after taking it off the queue.
    EXPECT_EQ(second, game.pending_action);
    EXPECT_TRUE(game.pending_active);
    EXPECT_EQ(brask, game.pending_performer);
    EXPECT_TRUE(game.moved);
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_WALK_TO, brask->action);
    EXPECT_FLOAT_EQ(28.0f, brask->action_target.x);
    // The cue belongs to taking an order, not to carrying it out, so the replaced first order is
    // heard as well.
    EXPECT_EQ(2, plays_of("jh_hud_examine"));
}

TEST_F(c_application_state_game_update, an_action_posted_while_the_current_character_chokes_is_dropped)
{
    brask->motion = C_SCENE_CHARACTER_MOTION_CHOKING;
    // Two different kinds of order are queued, to show that the drop does not depend on the
    // action's type.
    c_scene_ui_action* crane = post(c_scene_ui_action::CRANE_CONTROL, {26.0f, 0.0f, 0.0f});
    crane->value = 1;
    post(c_scene_ui_action::OPEN_DOOR, {26.0f, 0.0f, 0.0f})->door = add_door();

    step();

    // The queue is emptied although nothing is done. Orders left in it would be carried out late,
    // once he had stopped choking.
    EXPECT_EQ(0u, game.scene_ui.actions.count());
    EXPECT_EQ(nullptr, game.pending_action);
    EXPECT_FALSE(game.pending_active);
    EXPECT_EQ(0, plays_of("jh_hud_examine"));
}

TEST_F(c_application_state_game_update, a_take_down_follows_the_walking_guard_until_it_is_within_reach)
{
    // The guard walks on toward x 30 during the chase, so a target taken once at the press would
    // soon be behind him.
    guard->walk_to({30.0f, 0.0f, 0.0f});
    // The order's own position is left at the origin. The take-down must not depend on it, since
    // the target is taken from the guard again in each step.
    c_scene_ui_action* action = post(c_scene_ui_action::TAKE_DOWN, {});
    action->character = guard;
    action->reach = 0.5f;
    // Running gives Brask the speed to gain on a guard who walks.
    brask->run_selected = true;

    int steps = 0;
    while (brask->action != C_SCENE_CHARACTER_ACTION_TAKE_DOWN && steps < 600) {
        step();
        ++steps;
        // Once the take-down has begun the order is no longer pending, so the checks below, which
        // describe the chase, would fail in this last step.
        if (brask->action == C_SCENE_CHARACTER_ACTION_TAKE_DOWN)
            break;
        ASSERT_TRUE(game.pending_active);
        // The order's target is where the guard stood this step.
        EXPECT_FLOAT_EQ(guard->position.x, game.pending_target.x);
        ASSERT_EQ(C_SCENE_CHARACTER_ACTION_RUN_TO, brask->action);
    }
    ASSERT_EQ(C_SCENE_CHARACTER_ACTION_TAKE_DOWN, brask->action) << "never caught up";
    // Shows that there was a chase and that the order was not carried out from where Brask stood
    // at first.
    EXPECT_GT(steps, 10);
    EXPECT_EQ(guard, brask->victim);
    EXPECT_FALSE(game.pending_active);
    const mm_vec3 d = brask->position - guard->position;
    // The reach of 0.5 squared is 0.25, and 0.5 is added as slack. The z difference counts double,
    // hence the factor 4 on its square.
    EXPECT_LT(d.x * d.x + d.y * d.y + 4.0f * d.z * d.z, 0.25f + 0.5f) << "caught near the guard";
    EXPECT_EQ(C_SCENE_CHARACTER_ALERT_ALARMED, brask->alert_level);
}

// Who may do what: only Lirenne (type 1) picks locks and peeks, only Brask
// (type 2) takes guards down. Each order is given where its performer
// stands, so it is carried out in the same step.
TEST_F(c_application_state_game_update, actions_are_carried_out_only_by_the_character_type_they_need)
{
    struct gate_case {
        const char* name;
        int action;
        int32_t performer_type;
        bool done;
    };
    const gate_case cases[] = {
        {"Tobel picks a lock", c_scene_ui_action::PICK_LOCK, C_SCENE_CHARACTER_TOBEL, false},
        {"Lirenne picks a lock", c_scene_ui_action::PICK_LOCK, C_SCENE_CHARACTER_LIRENNE, true},
        {"Brask peeks", c_scene_ui_action::PEAK_DOOR, C_SCENE_CHARACTER_BRASK, false},
        {"Lirenne peeks", c_scene_ui_action::PEAK_DOOR, C_SCENE_CHARACTER_LIRENNE, true},
        {"Lirenne takes a guard down", c_scene_ui_action::TAKE_DOWN, C_SCENE_CHARACTER_LIRENNE, false},
        {"Brask takes a guard down", c_scene_ui_action::TAKE_DOWN, C_SCENE_CHARACTER_BRASK, true},
    };
    c_scene_door_object* door = add_door();
    for (const gate_case& c : cases) {
        SCOPED_TRACE(c.name);
        // All six cases share one door, so its lock and its shrouds are put back before each; a
        // lock picked in one case would otherwise decide the next.
        door->is_locked = true;
        shroud_0.visible = shroud_1.visible = true;
        // The counters run on through all cases, so each case compares with the value from just
        // before its step.
        const int picked = app_data.save_data.stats_doors_lockpicked;
        const int peeked = app_data.save_data.stats_doors_peeked;
        c_scene_character_object* performer = c.performer_type == C_SCENE_CHARACTER_TOBEL     ? tobel
                                              : c.performer_type == C_SCENE_CHARACTER_LIRENNE ? lirenne
                                                                                               : brask;
        // Lirenne and Brask perform in more than one case, so whatever an earlier order left them
        // doing is ended first.
        performer->cancel_action();
        game.current_character = performer;
        // The guard stands beside the performer for the take-down.
        guard->cancel_action();
        guard->dead = false;
        // The walker holds the place on the path network. It is copied along with the position, so
        // that the guard's path place and his coordinates agree.
        guard->walker = performer->walker;
        guard->position = performer->position;
        c_scene_ui_action* action = post(c.action, performer->position);
        // Door and guard are both filled in for every case; the action's type decides which of
        // them counts.
        action->door = door;
        action->character = guard;
        action->reach = c.action == c_scene_ui_action::TAKE_DOWN ? 0.5f : 2.0f;

        step();

        // A refused order is dropped just as a finished one is. Left pending, it would be tried
        // again in the following steps.
        EXPECT_FALSE(game.pending_active);
        switch (c.action) {
        case c_scene_ui_action::PICK_LOCK:
            // When the case is refused the lock must still be on, and the counter of picked locks
            // must stand where it was.
            EXPECT_EQ(!c.done, door->is_locked);
            EXPECT_EQ(picked + (c.done ? 1 : 0), app_data.save_data.stats_doors_lockpicked);
            break;
        case c_scene_ui_action::PEAK_DOOR:
            EXPECT_EQ(!c.done, shroud_0.visible);
            EXPECT_EQ(!c.done, shroud_1.visible);
            EXPECT_EQ(peeked + (c.done ? 1 : 0), app_data.save_data.stats_doors_peeked);
            break;
        default:
            EXPECT_EQ(c.done, performer->action == C_SCENE_CHARACTER_ACTION_TAKE_DOWN);
            break;
        }
    }
}

TEST_F(c_application_state_game_update, a_cover_order_to_a_spot_a_party_member_holds_goes_nowhere)
{
    // Offsets of 0.4 here and 0.6 below lie on either side of the distance at which a spot counts
    // as held.
    const mm_vec3 taken = {lirenne->position.x + 0.4f, 0.0f, 0.0f};
    post(c_scene_ui_action::GO_TO_COVER, taken);
    step();
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_NONE, brask->action);
    EXPECT_FALSE(game.moved);
    // The order is taken and heard even though it leads nowhere.
    EXPECT_EQ(1, plays_of("jh_hud_examine"));

    const mm_vec3 free_spot = {lirenne->position.x + 0.6f, 0.0f, 0.0f};
    post(c_scene_ui_action::GO_TO_COVER, free_spot);
    step();
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_RUN_TO, brask->action) << "a standing character's last pace was a run";
    EXPECT_FLOAT_EQ(free_spot.x, brask->action_target.x);
    EXPECT_TRUE(game.moved);
}

TEST_F(c_application_state_game_update, opening_a_door_makes_one_noise_of_the_performers_faction_at_the_door)
{
    c_scene_door_object* door = add_door();
    game.level_running = false; // no world step empties the step's noises
    // The order is given at Brask's position, but the noise is expected at the door's x 13. The
    // two places differ so that a noise made at the performer would be noticed.
    post(c_scene_ui_action::OPEN_DOOR, brask->position)->door = door;

    step();

    EXPECT_TRUE(door->is_open);
    ASSERT_EQ(1u, game.scene.noise.events.count());
    const c_scene_noise_event& noise = game.scene.noise.events[0];
    EXPECT_EQ(c_scene_faction::party, noise.faction);
    EXPECT_FLOAT_EQ(13.0f, noise.position.x);
    // The radius is kept squared: 100 means the noise carries 10 units.
    EXPECT_FLOAT_EQ(100.0f, noise.radius_sq);
}

// The door's button asks for the door the other way from how it stood at
// the press. When someone else turned it in the meantime (a member walking
// up to a door opens it), the order finds it as asked and leaves it so.
TEST_F(c_application_state_game_update, a_door_order_leaves_the_door_as_its_button_asked_for_it)
{
    struct order_case {
        const char* what;
        bool open_at_press;
        bool turned_meanwhile;
        bool open_after;
    };
    const order_case cases[] = {
        {"opened by the order", false, false, true},
        {"closed by the order", true, false, false},
        {"opened by someone else first", false, true, true},
        {"closed by someone else first", true, true, false},
    };
    c_scene_door_object* door = add_door();
    game.level_running = false; // no world step empties the step's noises
    // Node 6 is at x 12 and the door at x 13, so Brask stands inside the button's reach of 2 and
    // the order is carried out in one step.
    game.place_character(brask, game.scene.paths.nodes[6]->position);
    for (const order_case& c : cases) {
        SCOPED_TRACE(c.what);
        door->set_open(&unit.context, &game.scene.audio, c.open_at_press, false);
        // Setting the door up may itself be heard, and no world step clears the list, so it is
        // emptied before the order is given.
        game.scene.noise.events.resize(0);
        c_scene_ui_button_open_door button(&unit.context, nullptr, door, door->transform.position, 2.0f);
        // The real button is released here instead of calling post(), because the button is what
        // notes how the door stood at the press.
        button.release(&unit.context, game.scene_ui.actions);
        // Turned after the press and before the step. For the third case: the door is closed at
        // the press, so the button asks for open; it is then opened here, and the order finds
        // nothing left to do.
        if (c.turned_meanwhile)
            door->set_open(&unit.context, &game.scene.audio, !c.open_at_press, false);

        step();

        EXPECT_FALSE(game.pending_active);
        EXPECT_EQ(c.open_after, door->is_open);
        EXPECT_EQ(c.turned_meanwhile ? 0u : 1u, game.scene.noise.events.count()) << "a door turned makes a noise";
    }
}

TEST_F(c_application_state_game_update, a_locked_door_tells_its_opener_to_unlock_it_first)
{
    c_scene_door_object* door = add_door();
    door->is_locked = true;
    post(c_scene_ui_action::OPEN_DOOR, brask->position)->door = door;

    step();

    EXPECT_FALSE(door->is_open);
    EXPECT_EQ(0u, game.scene.noise.events.count());
    // 120 is the count a fresh text starts from; the pause test finds 115 five steps after setting
    // one.
    EXPECT_EQ(120, brask->overhead_element->status.timer) << "shown in the status bubble";
}

// The coin pass: a coin's button shows only while a party torch lights it
// and for 60 steps after.
TEST_F(c_application_state_game_update, a_coin_button_shows_while_a_torch_lights_it_and_60_steps_after)
{
    game.level_running = false; // the torch beam stays where the test puts it
    game.scene.coins.add();
    game.scene.coins.add();
    // Both references are taken after the second add(), so they do not rely on coins keeping their
    // place while the list grows.
    c_scene_coin& coin = game.scene.coins[0];
    c_scene_coin& bare = game.scene.coins[1];
    coin.transform.position = {brask->position.x + 3.0f, 1.0f, 0.0f};
    coin.element = game.scene_ui.add_multibox(&unit.context, coin.transform.position);
    // This coin gets no element, so the pass has to cope with a null marker while it counts down.
    bare.cooldown = 5;

    step();
    EXPECT_TRUE(coin.element->button_bar.is_suppressed) << "unlit";
    EXPECT_EQ(4, bare.cooldown) << "a coin without a marker only counts down";

    brask->set_torch(&unit.context, &game.scene.lights, true);
    ASSERT_NE(nullptr, brask->torch_spot);
    // The beam starts at Brask's x, half a unit above the coin, and points along +x at the coin 3
    // units away.
    brask->torch_spot->camera.position = {brask->position.x, 1.5f, 0.0f};
    brask->torch_spot->camera.forward = {1.0f, 0.0f, 0.0f};
    step();
    EXPECT_TRUE(coin.lit);
    EXPECT_FALSE(coin.element->button_bar.is_suppressed);
    EXPECT_EQ(60, coin.cooldown);

    brask->set_torch(&unit.context, &game.scene.lights, false);
    // The cooldown is tested before it is lowered: the 60th dark step still finds 1, shows the
    // button and leaves 0. The 61st finds 0 and hides it.
    step(60);
    EXPECT_EQ(0, coin.cooldown);
    EXPECT_FALSE(coin.element->button_bar.is_suppressed);
    step();
    EXPECT_TRUE(coin.element->button_bar.is_suppressed);
}

TEST_F(c_application_state_game_update, a_collected_coin_sets_its_bit_and_counts_once)
{
    app_data.save_data.current_level = 3;
    // One coin of this chapter is already stored, so the new bit must be added to the field and
    // not replace it.
    app_data.save_data.coins_ch3 = 0x1;
    const int unspent = app_data.save_data.coins_unspent;
    c_scene_coin& coin = *game.scene.coins.add();
    coin.index = 4;
    coin.transform.position = brask->position;
    coin.element = game.scene_ui.add_multibox(&unit.context, coin.transform.position);
    // Collecting clears coin.element, so the pointer is kept here to see that the marker itself
    // was told to finish.
    c_scene_ui_element* element = coin.element;

    post(c_scene_ui_action::COLLECT_COIN, brask->position)->coin = &coin;
    step();
    EXPECT_TRUE(coin.taken);
    EXPECT_EQ(nullptr, coin.element);
    EXPECT_TRUE(element->is_finished);
    // Index 4 gives 1 << 4 = 0x10, and together with the 0x1 already there 0x11.
    EXPECT_EQ(0x11, app_data.save_data.coins_ch3);
    EXPECT_EQ(unspent + 1, app_data.save_data.coins_unspent);
    EXPECT_EQ(149, game.notice_ticks) << "the notice shows (and slid one step)";
    EXPECT_EQ(&game.material_coincollect, game.notice_icon->quad.material);
    // The 2 in the expected text stands for the two bits now set, 0x1 and 0x10. The text element
    // is compared by its number of characters, here 13.
    EXPECT_EQ(int(strlen("+1 ( 2 / 20 )")), game.notice_text->char_count);
    // Set to zero so that a notice started by the second order would show up in the last check.
    game.notice_ticks = 0;

    post(c_scene_ui_action::COLLECT_COIN, brask->position)->coin = &coin;
    step();
    EXPECT_EQ(0x11, app_data.save_data.coins_ch3);
    EXPECT_EQ(unspent + 1, app_data.save_data.coins_unspent);
    EXPECT_EQ(0, game.notice_ticks) << "no second notice";
}

TEST_F(c_application_state_game_update, a_coin_collected_outside_the_chapters_stores_nothing)
{
    for (int level : {0, 8, -1}) {
        SCOPED_TRACE(level);
        app_data.save_data.current_level = level;
        c_scene_coin& coin = *game.scene.coins.add();
        coin.index = 2;
        coin.transform.position = brask->position;
        coin.element = game.scene_ui.add_multibox(&unit.context, coin.transform.position);
        post(c_scene_ui_action::COLLECT_COIN, brask->position)->coin = &coin;
        step();
        EXPECT_TRUE(coin.taken);
        EXPECT_EQ(nullptr, coin.element);
        EXPECT_EQ(0, app_data.save_data.coins_unspent);
        EXPECT_EQ(0, game.notice_ticks);
    }
    // The first and last chapters' fields are the ones a level of 0 or 8 would reach if it were
    // off by one.
    EXPECT_EQ(0, app_data.save_data.coins_ch1 | app_data.save_data.coins_ch7);
}

TEST_F(c_application_state_game_update, a_dead_party_member_restarts_the_chapter_501_steps_later)
{
    app_data.save_data.current_level = 2;
    app_data.save_data.current_checkpoint = 3;
    app_data.next_state_id = 3;
    lirenne->dead = true;

    // This step notices the death and makes the victim the current character. The 500 after it
    // still change nothing, and the next one, 501 steps after the failure, asks for the restart.
    step();
    EXPECT_TRUE(game.failed);
    EXPECT_EQ(lirenne, game.current_character);
    step(500);
    EXPECT_FALSE(app_data.change_state);
    // The event is queued with the restart, not when the member dies.
    EXPECT_EQ(0, events_of(25));
    step();
    EXPECT_TRUE(app_data.change_state);
    EXPECT_EQ(3, app_data.next_state_id);
    EXPECT_EQ(1, events_of(25));
}

TEST_F(c_application_state_game_update, a_dead_character_outside_the_party_fails_nothing)
{
    guard->dead = true;
    // Longer than the 502 steps in which a member's death would have failed and restarted the
    // chapter.
    step(600);
    EXPECT_FALSE(game.failed);
    EXPECT_FALSE(app_data.change_state);
    EXPECT_EQ(brask, game.current_character);
}

// A figure the story needs, shot or fallen by any means, leaves the chapter
// nowhere to go: it fails and restarts as a member's death does, the
// party's current member kept.
TEST_F(c_application_state_game_update, a_dead_figure_the_chapter_needs_fails_it_as_a_member_does)
{
    app_data.save_data.current_level = 3;
    app_data.save_data.current_checkpoint = 6;
    app_data.next_state_id = 3;
    c_scene_character_object* kovrin = add_character("Kovrin", C_SCENE_CHARACTER_KOVRIN, 6, false);
    kovrin->faction = c_scene_faction::bystanders;
    // Kovrin is outside the party and a bystander, so this flag is what ties his death to the
    // chapter's failure.
    kovrin->needed = true;
    step(10);
    EXPECT_FALSE(game.failed) << "while he lives";
    kovrin->dead = true;

    step();
    EXPECT_TRUE(game.failed);
    // Unlike a dead member, he does not become the current character, because he does not belong
    // to the party.
    EXPECT_EQ(brask, game.current_character);
    step(500);
    EXPECT_FALSE(app_data.change_state);
    step();
    EXPECT_TRUE(app_data.change_state);
    EXPECT_EQ(3, app_data.next_state_id);
    EXPECT_EQ(1, events_of(25));
}

TEST_F(c_application_state_game_update, a_completed_chapter_leaves_on_step_321_for_the_next_or_the_menu)
{
    struct completion_case {
        int32_t level;
        int32_t completed_before;
        int32_t next_state;
        int32_t next_level;
        int32_t completed_after;
    };
    // Chapter 6 raises the completed count from 2 to 6 and leads to 7. Chapter 7 is the last, so
    // it leads to state 1, the menu, with the level back at 1. Replaying chapter 3 with 5
    // completed goes on to 4 and keeps the higher count, 5.
    const completion_case cases[] = {
        {6, 2, 3, 7, 6},
        {7, 7, 1, 1, 7},
        {3, 5, 3, 4, 5},
    };
    for (const completion_case& c : cases) {
        SCOPED_TRACE(c.level);
        // A new record for each case starts with no state change asked for. This is why update()
        // is called directly below with it, in place of step().
        c_app_data data;
        data.save_data.current_level = c.level;
        data.save_data.completed_levels = c.completed_before;
        data.save_data.current_checkpoint = 2;
        // 5 is neither of the expected states, so the 3 and the 1 can only come from the
        // completion itself.
        data.next_state_id = 5;
        game.chapter_complete = true;
        // The game object is shared by the cases, so the fade has to be counted from zero again.
        game.complete_ticks = 0;
        for (int i = 0; i < 320; ++i)
            game.update(&unit.context, &data);
        EXPECT_FALSE(data.change_state);
        game.update(&unit.context, &data);
        EXPECT_TRUE(data.change_state);
        EXPECT_EQ(c.next_state, data.next_state_id);
        EXPECT_EQ(c.next_level, data.save_data.current_level);
        EXPECT_EQ(c.completed_after, data.save_data.completed_levels);
        EXPECT_EQ(0, data.save_data.current_checkpoint);
    }
}

// A scripted scene (input locked) or the fade to a chapter's end keeps the
// party out of the guards' sight: a calm guard 4 units from Lirenne, facing
// her, sees nobody while it lasts; the party is itself again afterwards,
// and then he does. Meanwhile the members still sneak: Lirenne near the
// guard keeps crouching and the mood stays tense, while Tobel, out of
// reach, stops crouching once his time runs out.
TEST_F(c_application_state_game_update, no_guard_notices_the_party_while_a_scene_holds_it)
{
    struct scene_case {
        const char* name;
        bool input_locked;
        bool chapter_complete;
    };
    const scene_case cases[] = {
        {"input locked", true, false},
        {"chapter fading out", false, true},
    };
    for (const scene_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case ends with the guard alerted, so he is calmed, put back on node 6 and
        // turned round before the scene begins.
        guard->cancel_action();
        guard->alert_level = C_SCENE_CHARACTER_ALERT_CALM;
        guard->think_delay = 0;
        // A default walker also drops any link he was walking along, so that only the node set
        // next says where he is.
        guard->walker = c_scene_path_walker();
        guard->walker.node = game.scene.paths.nodes[6];
        guard->walker.facing = false; // toward -x, where Lirenne stands
        guard->position = game.scene.paths.nodes[6]->position;
        game.input_locked = c.input_locked;
        game.chapter_complete = c.chapter_complete;
        // The fade starts from zero, and the 100 steps below stay short of the 321 at which the
        // chapter would be left.
        game.complete_ticks = 0;
        game.place_character(tobel, {0.0f, 0.0f, 0.0f});
        // 50 is less than the 100 steps taken below, so his crouch runs out unless a nearby guard
        // renews it.
        tobel->crouch_timer = 50;
        // The tension held so far runs out in the next step.
        game.scene.characters.threat_hold = 1;

        step(100);
        EXPECT_EQ(C_SCENE_CHARACTER_ALERT_CALM, guard->alert_level);
        EXPECT_GT(lirenne->crouch_timer, 100) << "near the guard";
        EXPECT_EQ(0, tobel->crouch_timer) << "out of the guard's reach";
        EXPECT_EQ(1, game.scene.characters.threat_level);
        // The party is hidden by lending its members the bystanders' faction, while the guard's
        // own faction stays untouched.
        for (c_scene_character_object* member : {tobel, brask, lirenne})
            EXPECT_EQ(c_scene_faction::bystanders, member->faction) << member->name.data();
        EXPECT_EQ(c_scene_faction::guards, guard->faction);

        game.input_locked = false;
        game.chapter_complete = false;
        // One step has to do both: give the members their faction back and then let the guard see
        // Lirenne.
        step();
        for (c_scene_character_object* member : {tobel, brask, lirenne})
            EXPECT_EQ(c_scene_faction::party, member->faction) << member->name.data();
        EXPECT_NE(C_SCENE_CHARACTER_ALERT_CALM, guard->alert_level) << "seen once the scene is over";
    }
}

// A member a chapter made a bystander for good before the scene stays one
// after it.
TEST_F(c_application_state_game_update, a_scene_gives_back_only_the_members_it_hid)
{
    // Set before the scene begins, so he is not among the members the scene turns into bystanders.
    tobel->faction = c_scene_faction::bystanders;
    game.input_locked = true;
    // More than one locked step: the later ones find everybody a bystander already and must not
    // forget whom the first one hid.
    step(3);
    game.input_locked = false;
    step();
    EXPECT_EQ(c_scene_faction::bystanders, tobel->faction);
    EXPECT_EQ(c_scene_faction::party, brask->faction);
    EXPECT_EQ(c_scene_faction::party, lirenne->faction);
}

// Pause, a dialogue and a shown tutorial stop the chapter logic, the world
// and the thunder; the in-world markers and the camera go on.
TEST_F(c_application_state_game_update, pause_dialogue_and_tutorial_stop_the_chapter_and_the_world)
{
    struct gate_case {
        const char* name;
        bool pause;
        bool dialogue;
        bool tutorial;
    };
    const gate_case cases[] = {
        {"playing", false, false, false},
        {"paused", true, false, false},
        {"in a dialogue", false, true, false},
        {"tutorial shown", false, false, true},
    };
    for (const gate_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Any one of the three is enough to stop the chapter.
        const bool runs = !c.pause && !c.dialogue && !c.tutorial;
        game.panel_hud->visible = !c.pause && !c.tutorial;
        game.panel_pause->visible = c.pause;
        game.panel_info->visible = c.tutorial;
        game.dialogue_active = c.dialogue;
        game.level_running = !c.tutorial;
        game.level_updates = 0;
        game.world_ticks = 0;
        // Far enough from zero that five steps only count it down, to 45, without thunder starting
        // a new wait.
        game.thunder_ticks = 50;
        // Moved 10 units off for each case, so that the camera has a way to go and its following
        // can be seen.
        game.camera.position.x = brask->position.x + 10.0f;
        brask->overhead_element->status.set_text(&unit.context, mm_string("hello"));

        step(5);

        EXPECT_EQ(runs ? 5 : 0, game.level_updates);
        EXPECT_EQ(runs ? 5 : 0, game.world_ticks);
        EXPECT_EQ(runs ? 45 : 50, game.thunder_ticks);
        EXPECT_EQ(115, brask->overhead_element->status.timer) << "markers move";
        EXPECT_LT(game.camera.position.x, brask->position.x + 10.0f) << "the camera follows";
    }
}

TEST_F(c_application_state_game_update, the_tutorial_picture_changes_frame_every_60_steps)
{
    mm_material frame_a;
    mm_material frame_b;
    game.info_picture = new mm_ui_element_graphic(0.0f, 0.0f, 0.7f, 0.7f, &unit.context, &frame_a);
    game.panel_info->add_child(game.info_picture);
    game.info_frame_a = &frame_a;
    game.info_frame_b = &frame_b;
    game.panel_hud->visible = false;
    game.panel_info->visible = true;
    game.info_ticks = 0;

    // The ticks add up across the rows to 59, 60, 119 and 120, so the frame is checked on the last
    // step before each change and on the change itself.
    const struct {
        int steps;
        mm_material* frame;
    } expected[] = {{59, &frame_a}, {1, &frame_b}, {59, &frame_b}, {1, &frame_a}};
    for (const auto& e : expected) {
        step(e.steps);
        EXPECT_EQ(e.frame, game.info_picture->quad.material) << game.info_ticks;
    }
}

TEST_F(c_application_state_game_update, thunder_at_zero_plays_flashes_and_waits_1800_to_3599_steps)
{
    // The new wait is drawn at random between both limits, so the range is checked over several
    // draws.
    for (int i = 0; i < 20; ++i) {
        // One step takes the count from 1 to zero and sets off the thunder.
        game.thunder_ticks = 1;
        // The log is emptied in each round, so that the single play expected below belongs to this
        // round.
        sound_log.take();
        step();
        EXPECT_GE(game.thunder_ticks, 1800);
        EXPECT_LE(game.thunder_ticks, 3599);
        EXPECT_EQ(10, game.scene.lights.flash_countdown);
        EXPECT_EQ(1, plays_of("jh_amb_thunder_"));
    }
}

TEST_F(c_application_state_game_update, a_dead_guard_loses_its_torch_lights)
{
    guard->set_torch(&unit.context, &game.scene.lights, true);
    ASSERT_NE(nullptr, guard->torch_spot);
    // Counted while the torch is lit. It holds one spot and one omni light, so both counts must
    // fall by exactly one.
    const uint32_t spots = game.scene.lights.spots.count();
    const uint32_t omnis = game.scene.lights.omnis.count();
    guard->dead = true;

    step();

    EXPECT_EQ(nullptr, guard->torch_spot);
    EXPECT_EQ(nullptr, guard->torch_glow);
    EXPECT_EQ(spots - 1, game.scene.lights.spots.count());
    EXPECT_EQ(omnis - 1, game.scene.lights.omnis.count());
}

TEST_F(c_application_state_game_update, both_mouse_buttons_held_past_300_steps_leave_for_the_menu)
{
    app_data.next_state_id = 3;
    game.on_mouse_button(&unit.context, &app_data, 0, 1, 10, 10);
    // Neither button is released, so both stay held during the steps: 300 are not enough, and the
    // 301st leaves for state 1.
    game.on_mouse_button(&unit.context, &app_data, 1, 1, 10, 10);
    step(300);
    EXPECT_FALSE(app_data.change_state);
    step();
    EXPECT_TRUE(app_data.change_state);
    EXPECT_EQ(1, app_data.next_state_id);
}

TEST_F(c_application_state_game_update, at_most_one_trigger_fires_per_step_in_party_order)
{
    // Lirenne's trigger comes first in the list, Brask's later; Brask comes
    // first in the party.
    c_scene_position_trigger* at_lirenne = new c_scene_position_trigger;
    at_lirenne->centre = lirenne->position;
    at_lirenne->radius_sq = 1.0f;
    game.scene.positions.triggers.add(at_lirenne);
    c_scene_position_trigger* at_brask = new c_scene_position_trigger;
    at_brask->centre = brask->position;
    at_brask->radius_sq = 1.0f;
    game.scene.positions.triggers.add(at_brask);
    // The party is rebuilt with Brask first, the reverse of the trigger list, so the result tells
    // which of the two orders decides.
    game.party.remove_all();
    game.party.add(brask);
    game.party.add(lirenne);
    game.level_running = false;

    step();
    ASSERT_EQ(1u, game.triggers.size());
    EXPECT_EQ(at_brask, game.triggers[0]);
    step();
    ASSERT_EQ(2u, game.triggers.size());
    EXPECT_EQ(at_lirenne, game.triggers[1]);
    // A trigger that fired is taken out of the list, which is why the further step below hands
    // over nothing although both still stand there.
    EXPECT_EQ(0u, game.scene.positions.triggers.count());
    step();
    EXPECT_EQ(2u, game.triggers.size());
}

TEST_F(c_application_state_game_update, a_trigger_button_hands_over_the_same_live_record_each_time)
{
    c_scene_position_trigger* id = new c_scene_position_trigger;
    // Placed far below the level so that nobody can stand in it; only the button's order hands it
    // over.
    id->centre = {0.0f, -1000.0f, 0.0f};
    game.scene.positions.triggers.add(id);
    for (int i = 0; i < 3; ++i) {
        post(c_scene_ui_action::TRIGGER, brask->position)->trigger = id;
        step();
    }
    ASSERT_EQ(3u, game.triggers.size());
    for (c_scene_position_trigger* handed : game.triggers)
        EXPECT_EQ(id, handed);
    EXPECT_EQ(0u, game.scene.positions.triggers.count()) << "out of the scene's list after the first";

    // Allocated while the old record is still in use. Had that one been deleted, its memory could
    // be given out again here under the same address.
    std::unique_ptr<c_scene_position_trigger> later(new c_scene_position_trigger);
    EXPECT_NE(id, later.get());
    EXPECT_FLOAT_EQ(0.0f, id->radius_sq) << "still alive";
}

// Drawing the pistol gives every type-0 guard a shoot button; holstering
// takes them away again, also from a guard whose marker went with its death.
TEST_F(c_application_state_game_update, a_drawn_pistol_gives_the_guards_shoot_buttons_until_holstered)
{
    c_scene_character_object* second = add_character("second", C_SCENE_CHARACTER_GUARD, 12, false);
    // Not a type-0 guard, so he must stay without a shoot button while the pistol is drawn.
    c_scene_character_object* bodyguard = add_character("bodyguard", C_SCENE_CHARACTER_BODYGUARD, 14, false);
    game.level_running = false;
    // A character without a marker counts as having none. The bar mixes kinds of button, so the
    // cast picks out those that shoot.
    auto shoot_buttons_of = [](c_scene_character_object* c) {
        int n = 0;
        if (c->overhead_element)
            for (auto* b = c->overhead_element->button_bar.buttons.head(); b; b = b->next)
                n += dynamic_cast<c_scene_ui_button_shoot_character*>(b->payload) ? 1 : 0;
        return n;
    };

    brask->visual.held_item = 1;
    // Partway through the draw, short of DRAW_PHASE_DONE: holding the pistol is not enough to
    // offer a shot.
    brask->visual.draw_phase = 0x8000;
    step();
    EXPECT_EQ(0, shoot_buttons_of(guard)) << "not fully drawn";
    brask->visual.draw_phase = c_scene_character_visual::DRAW_PHASE_DONE;
    step(2);
    EXPECT_EQ(1, shoot_buttons_of(guard));
    EXPECT_EQ(1, shoot_buttons_of(second));
    EXPECT_EQ(0, shoot_buttons_of(bodyguard));

    // The second guard dies: its marker is ended and deleted with its bar.
    second->kill(&unit.context, &game.scene.audio);
    step(2);
    ASSERT_EQ(nullptr, second->overhead_element);

    // The dead guard's button is gone along with its bar, so taking the buttons away must not
    // reach for it through the list.
    brask->visual.held_item = 0;
    step();
    EXPECT_EQ(0, shoot_buttons_of(guard));
    EXPECT_EQ(0u, game.shoot_buttons.count());
}

TEST_F(c_application_state_game_update, the_move_order_marker_shows_a_far_goal_and_fades_near_it)
{
    mm_material dropper;
    game.move_order = new c_ui_element_move_order(&unit.context, &dropper);
    game.panel_hud->add_child(game.move_order);

    brask->walk_to({20.0f, 0.0f, 0.0f});
    step();
    EXPECT_TRUE(game.move_order->active);
    EXPECT_FALSE(game.move_order->fading_out);
    EXPECT_FLOAT_EQ(20.0f, game.move_order->target.x);

    // A goal 1.5 units ahead is inside the 2 at which the marker starts to fade.
    brask->walk_to({brask->position.x + 1.5f, 0.0f, 0.0f});
    step();
    EXPECT_TRUE(game.move_order->fading_out) << "within 2 units";

    brask->cancel_action();
    step();
    // A cancelled order switches the marker off in the next step, without waiting for a fade.
    EXPECT_FALSE(game.move_order->active);
}

TEST_F(c_application_state_game_update, a_cover_spot_is_occupied_while_a_party_member_stands_on_it)
{
    game.level_running = false;
    // 0.3 and 0.35 lie on either side of the distance that counts as standing on the spot.
    const mm_vec3 near_tobel = {tobel->position.x + 0.3f, 0.0f, 0.0f};
    const mm_vec3 apart = {tobel->position.x + 0.35f, 0.0f, 0.0f};
    // The guard stands exactly here, yet the spot stays free because he is not in the party.
    const mm_vec3 by_the_guard = guard->position;
    const mm_vec3 spots[] = {near_tobel, apart, by_the_guard};
    const bool occupied[] = {true, false, false};
    // The buttons are added in the order of spots, so index i below means the same spot in
    // occupied[].
    for (const mm_vec3& spot : spots)
        *game.cover_buttons.add() = game.scene_ui.add_button_cover(&unit.context, spot, spot);
    step();
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(occupied[i], game.cover_buttons[i]->is_occupied) << i;
}

TEST_F(c_application_state_game_update, without_a_current_character_the_camera_stays_and_the_listener_is_below_it)
{
    game.current_character = nullptr;
    game.camera.position = {3.0f, 5.0f, -7.0f};
    post(c_scene_ui_action::OPEN_DOOR, {1.0f, 0.0f, 0.0f});
    step(3);
    EXPECT_FLOAT_EQ(3.0f, game.camera.position.x);
    EXPECT_FLOAT_EQ(5.0f, game.camera.position.y);
    // The camera ends 10 units back from -7 after three steps, so the pull-back does not pile up
    // from step to step.
    EXPECT_FLOAT_EQ(-17.0f, game.camera.position.z);
    EXPECT_FLOAT_EQ(12.0f, game.camera.near);
    EXPECT_FLOAT_EQ(3.0f, game.scene.audio.listener_position.x);
    EXPECT_FLOAT_EQ(5.0f, game.scene.audio.listener_position.y);
    // The listener takes x and y from the camera but lies at z 0, in the plane where the
    // characters walk.
    EXPECT_FLOAT_EQ(0.0f, game.scene.audio.listener_position.z);
    EXPECT_EQ(nullptr, game.pending_action) << "nobody to carry the order out";
    EXPECT_EQ(0u, game.scene_ui.actions.count());
}

// While a line is typed nothing is offered; then the next arrow for 0 or 1
// reply, or as many reply panels as there are replies.
TEST_F(c_application_state_game_update, a_dialogue_offers_the_arrow_or_its_replies_once_the_line_is_typed)
{
    mm_material icon;
    game.dialogue_printer = new c_ui_element_vidi_printer(0.0f, 0.9f, 1.4f, 0.5f, &unit.context, &regular.font,
                                                          &bold.font, &regular.font, false);
    game.dialogue_next_arrow = new c_ui_element_blinking_image(0.7f, 0.6f, 0.15f, 0.15f, &unit.context, &icon, &icon);
    game.panel_dialogue->add_child(game.dialogue_printer);
    game.panel_dialogue->add_child(game.dialogue_next_arrow);
    // Taken by reference, so that the new panels are stored in the game's own array and not in a
    // loop copy.
    for (mm_ui_element_composite*& panel : game.reply_panels) {
        panel = new mm_ui_element_composite;
        game.panel_dialogue->add_child(panel);
    }
    game.show_panel(game.panel_dialogue);
    game.dialogue_active = true;

    game.reply_count = 0;
    game.dialogue_printer->add_line(&unit.context, mm_string("Hello there"));
    step();
    EXPECT_FALSE(game.dialogue_next_arrow->visible) << "still typing";
    // Enough steps to type out the short line; the assertion below makes sure, since the rows mean
    // nothing while typing goes on.
    step(200);
    ASSERT_FALSE(game.dialogue_printer->is_typing());

    const struct {
        int replies;
        bool arrow;
        bool panels[3];
    } rows[] = {
        {0, true, {false, false, false}},
        {1, true, {false, false, false}},
        {2, false, {true, true, false}},
        {3, false, {true, true, true}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.replies);
        // The number of replies changes with no new line typed, so a single step has to bring both
        // the arrow and the panels up to date.
        game.reply_count = row.replies;
        step();
        EXPECT_EQ(row.arrow, game.dialogue_next_arrow->visible);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(row.panels[i], game.reply_panels[i]->visible) << i;
    }
}

TEST_F(c_application_state_game_update, the_mood_and_the_tint_follow_the_threat_unless_a_chapter_fixed_the_mood)
{
    game.level_running = false;
    game.scene.characters.threat_level = 2;
    step();
    EXPECT_EQ(2, game.scene.audio.active_mood);
    EXPECT_EQ(2, game.scene.lights.active_tint);
    // Mood 3 stands for one a chapter has fixed: it must survive the step, while the tint still
    // goes from 2 to 1 with the threat.
    game.scene.audio.active_mood = 3;
    game.scene.characters.threat_level = 1;
    step();
    EXPECT_EQ(3, game.scene.audio.active_mood);
    EXPECT_EQ(1, game.scene.lights.active_tint);
}


// The opener reaches the hatch's button from the landing, before the
// ladder's head, and climbs on down to the point below the hatch; ordered
// on, it reaches the ladder's foot.
TEST_F(c_application_state_game_update, an_opened_hatch_lets_its_opener_climb_down_through_it)
{
    c_scene_door_object* hatch = add_hatch_over_ladder();
    post(c_scene_ui_action::OPEN_DOOR, hatch_approach)->door = hatch;
    carry_out_order();
    EXPECT_TRUE(hatch->is_open);
    // x 6 is the ladder's own line, so he has left the landing and gone on to the point the order
    // named.
    EXPECT_FLOAT_EQ(6.0f, brask->position.x) << "stopped on the landing";
    EXPECT_NEAR(hatch_approach.y, brask->position.y, 0.1f);

    const c_scene_path_node* foot = game.scene.paths.nodes[3];
    brask->walk_to(foot->position);
    // Speed is tested as well as moving, so that the loop waits until he has come to a full stop.
    for (int i = 0; (brask->moving || brask->speed > 0.0f) && i < 1200; ++i)
        step();
    EXPECT_EQ(foot, brask->walker.node);
    // No link means that he stands on the node itself and not partway along the ladder.
    EXPECT_EQ(nullptr, brask->walker.link);
    EXPECT_FLOAT_EQ(foot->position.y, brask->position.y);
}

// Closing the hatch, or a locked one, ends the walk where the order is
// carried out, on the landing.
TEST_F(c_application_state_game_update, a_hatch_order_that_opens_nothing_ends_the_walk_in_reach)
{
    c_scene_door_object* hatch = add_hatch_over_ladder();
    const mm_vec3 landing = brask->position;
    hatch->is_locked = true;
    for (const char* order : {"open the locked hatch", "close the open hatch"}) {
        SCOPED_TRACE(order);
        // The same order serves both passes: the first meets a locked hatch, the second an open
        // one, which it closes. Either way the hatch ends up closed.
        post(c_scene_ui_action::OPEN_DOOR, hatch_approach)->door = hatch;
        carry_out_order();
        EXPECT_FALSE(hatch->is_open);
        EXPECT_FLOAT_EQ(4.0f, brask->position.y);
        EXPECT_GT(brask->position.x, 6.0f);

        // Prepares the second pass: the hatch is unlocked and opened, and Brask returns to the
        // landing, so that he has to walk into reach again.
        hatch->is_locked = false;
        hatch->set_open(&unit.context, &game.scene.audio, true, false);
        game.place_character(brask, landing);
    }
}

} // namespace


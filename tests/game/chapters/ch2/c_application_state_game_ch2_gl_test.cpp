// Chapter 2 on the builder's docks level: the checkpoints it resumes, the
// crane puzzle in its four orders, hooking and dropping the cargo, the
// draining reservoir, the fire alarm, the valve and the last talk's end.
// The puzzle's steps are driven one by one with the bodies placed directly.
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include "game/chapters/ch2/c_application_state_game_ch2.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/characters/c_scene_character_alert.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/c_scene_mesh_object.h"
#include "game/world/c_scene_path_link.h"
#include "game/world/c_scene_path_walker.h"
#include "game/world/c_scene_physics_box.h"
#include "game/world/lights/c_scene_light_omni.h"
#include "game/world/machinery/c_scene_attached_body.h"
#include "game/world/machinery/c_scene_crane.h"

#include "game/render/c_renderer_base.h"
#include "engine/ui/mm_ui_element_graphic.h"

#include <GL/glew.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using ch2 = c_application_state_game_ch2;

// These are lookup keys, not displayed text: shows() passes them through local_table before it
// compares anything.
const char* const CANT_LEAVE = "LOC_INSTRUCTION_CH2_CANT_LEAVE_WITHOUT_CANISTERS";
const char* const ALL_NEAR = "LOC_INSTRUCTION_GAME_ALL_CHARACTERS_MUST_BE_NEAR";
const char* const WRONG_CHARACTER = "LOC_INSTRUCTION_GAME_WRONG_CHARACTER";

// The cast is unchecked, so the element passed in must really be a multibox; the points and doors
// asked about here are expected to carry one.
c_scene_ui_element_button_bar& bar_of(c_scene_ui_element* element)
{
    return static_cast<c_scene_ui_element_multibox*>(element)->button_bar;
}

// An empty bar counts as 0. The tests use the count to tell a press that was refused, which leaves
// the button in place, from one that was accepted and took it away.
int button_count(c_scene_ui_element* element)
{
    int count = 0;
    for (auto* n = bar_of(element).buttons.head(); n; n = n->next)
        ++count;
    return count;
}

// A box moved to point at rest (or at velocity), in its body and its frame.
void put_body(c_scene_physics_box* box, const mm_vec3& point, const mm_vec3& velocity = {0.0f, 0.0f, 0.0f})
{
    // Starting from the body's present transform keeps its rotation; the origin alone is replaced.
    btTransform frame = box->body->getWorldTransform();
    frame.setOrigin(btVector3(point.x, point.y, point.z));
    box->body->setWorldTransform(frame);
    // Bullet normally hands a moved frame to the motion state after a simulation step. No step
    // runs inside this helper, so the motion state is told by hand, or it would still hold the old
    // place.
    box->body->getMotionState()->setWorldTransform(frame);
    box->body->setLinearVelocity(btVector3(velocity.x, velocity.y, velocity.z));
    // Spin left from earlier motion is cleared, so the body carries nothing but the linear
    // velocity asked for.
    box->body->setAngularVelocity(btVector3(0, 0, 0));
}

// Enters chapter 2 at a chosen checkpoint and mostly calls the chapter's step methods directly, so
// a test can count the ticks of one mechanism by itself. Tests that need the whole update use
// step(), tick() or wait_for() from the base fixture instead.
class c_application_state_game_ch2_test : public c_chapter_driver_test {
protected:
    void SetUp() override
    {
        c_chapter_driver_test::SetUp();
        // Skipping inside SetUp keeps the test body from running, so a machine without a GL
        // context reports a skip instead of a failure.
        if (!window)
            GTEST_SKIP() << "no GL context";
    }

    // The chapter is handed to enter_at and also reached later through state, so callers use the
    // returned pointer for access and do not delete it. Tests that loop over rows call leave() and
    // take a new pointer for each row.
    ch2* enter_checkpoint(int checkpoint)
    {
        ch2* chapter = new ch2;
        enter_at(chapter, 2, checkpoint);
        return chapter;
    }

    // Whether the character's bubble shows key's text: laid out again from
    // the key, the text keeps its size. The keys checked differ in length.
    bool shows(c_scene_character_object* character, const char* key)
    {
        c_scene_ui_element_status& status = character->overhead_element->status;
        // A timer at 0 means that no bubble is up, whatever text was last laid out in it.
        if (status.timer == 0)
            return false;
        // The width has to be read before set_text overwrites it. The check is not read-only:
        // after a mismatch the bubble holds the text of the key asked about, so a second question
        // about the same bubble would compare against that.
        const float width = status.text.width;
        status.set_text(context(), app_data.local_table.get_text(key));
        return status.text.width == width;
    }

    void hook_at(ch2* c, const mm_vec3& point)
    {
        // The hooking step follows the placement directly, with no call to step() between them, so
        // the distance it measures is the one the test chose.
        put_body(c->crane->hook_body, point);
        c->step_hooking(context());
    }
    void drop_at(ch2* c, const mm_vec3& point, float cargo_speed_sq = 0.0f)
    {
        put_body(c->crane->hook_body, point);
        // The cargo keeps its place and gets just a speed along x. The parameter is squared
        // because the tested limit is on squared speed: 0.24 becomes about 0.49 and 0.26 about
        // 0.51.
        put_body(c->cargo->body, c->cargo->body->transform.position, {sqrtf(cargo_speed_sq), 0.0f, 0.0f});
        c->step_dropping(context());
    }
    // Both points are read from the chapter at the time of the call, which lets this work after
    // draining too, when the drop point has sunk. A failed ASSERT returns from this helper and not
    // from the test, so the caller carries on with the failure recorded.
    void deliver(ch2* c)
    {
        hook_at(c, c->hook_point);
        ASSERT_TRUE(c->attached);
        drop_at(c, c->drop_point);
        ASSERT_TRUE(c->delivered);
    }
    // Tobel opens the valve; the steps run until the reservoir is empty.
    int drain(ch2* c)
    {
        // The valve refuses anyone but Tobel. He stays the current character afterwards, so a test
        // that goes on with Brask has to set him again. The valve's trigger must exist, as it does
        // at checkpoint 8.
        c->current_character = c->tobel;
        c->on_trigger(context(), &app_data, c->valve_button);
        int ticks = 0;
        // The cap of 1000 is well above the roughly 420 ticks a full drain takes; it ends the loop
        // if draining never stops.
        while (c->draining && ticks < 1000) {
            c->step_draining(context());
            ++ticks;
        }
        return ticks;
    }
    mm_vec3 at_boat(float distance) const
    {
        const ch2* c = static_cast<const ch2*>(state.get());
        // The offset runs along x alone, so the distance from the boat's point is the argument
        // itself, and its square is what a squared comparison sees.
        return c->points[ch2::BOAT]->position + mm_vec3{distance, 0.0f, 0.0f};
    }
};

// The same float loop the chapter runs: the tick on which the level
// passes 1.
int drain_end_tick()
{
    // Each addition rounds, so the number of ticks can differ by one from the plain quotient of 1
    // and DRAIN_STEP. Repeating the additions gives the tick that the float sum really reaches,
    // and this is why the caller accepts 420 or 421.
    float level = 0.0f;
    int ticks = 0;
    while (level <= 1.0f) {
        level += ch2::DRAIN_STEP;
        ++ticks;
    }
    return ticks;
}

TEST_F(c_application_state_game_ch2_test, each_checkpoint_resumes_its_party_gates_and_triggers)
{
    const struct {
        int checkpoint;
        std::vector<std::string> party;
        const char* current;
        bool gates[3]; // offering buttons: gate_1a, gate_1b, gate_2
    } rows[] = {
        {0, {"brask", "tobel"}, "brask", {false, false, false}},
        {1, {"brask", "tobel"}, "brask", {true, true, false}},
        {2, {"brask", "tobel"}, "brask", {true, true, false}},
        {3, {"brask", "tobel"}, "brask", {true, true, false}},
        {4, {"brask", "tobel"}, "brask", {true, true, false}},
        {5, {"brask", "tobel"}, "brask", {true, true, false}},
        {6, {"brask", "tobel", "lirenne"}, "lirenne", {true, true, true}},
        {7, {"brask", "tobel", "lirenne"}, "lirenne", {true, true, true}},
        {8, {"brask", "tobel", "lirenne"}, "brask", {true, true, true}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("checkpoint " + std::to_string(row.checkpoint));
        ch2* c = enter_checkpoint(row.checkpoint);
        // A scene name or a text key that the level lacks is looked for in the printed output, so
        // a checkpoint with a wrong name fails here even if it otherwise runs.
        EXPECT_EQ(std::string::npos, printed.find("unable to find")) << printed;
        EXPECT_EQ(std::string::npos, printed.find("LOC string not found")) << printed;
        EXPECT_EQ(row.party, party_names());
        ASSERT_TRUE(state->current_character);
        EXPECT_EQ(row.current, std::string(state->current_character->name.data()));
        for (int gate = 0; gate < 3; ++gate) {
            c_scene_ui_element_button_bar& bar = bar_of(c->doors[gate]->ui_element);
            // A gate counts as offering when its bar is not suppressed and holds at least one
            // button; either condition alone is not enough.
            EXPECT_EQ(row.gates[gate], !bar.is_suppressed && bar.buttons.head()) << "gate " << gate;
        }
        // Comparing two truth values checks both directions: a trigger absent from a checkpoint
        // that needs it fails, and so does one left over where its part of the chapter is not
        // being played.
        EXPECT_EQ(row.checkpoint == 0, c->intro_trigger != nullptr);
        EXPECT_EQ(row.checkpoint >= 8, c->valve_button != nullptr);
        EXPECT_EQ(row.checkpoint == 6 || row.checkpoint == 7, c->toplift_trigger != nullptr);
        leave();
    }
}

TEST_F(c_application_state_game_ch2_test, the_boat_leaves_only_with_the_cargo_delivered_and_the_reservoir_drained)
{
    const struct {
        const char* order;
        // This flag puts the delivery before or after the optional drain. With deliver false it
        // has no effect.
        bool deliver_first;
        bool deliver;
        bool drain;
    } rows[] = {
        {"deliver then drain", true, true, true},
        {"drain then deliver", false, true, true},
        {"deliver only", true, true, false},
        {"drain only", false, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.order);
        ch2* c = enter_checkpoint(8);
        if (row.deliver && row.deliver_first) {
            deliver(c);
            EXPECT_FALSE(c->may_leave) << "the reservoir is still full";
        }
        if (row.drain)
            drain(c);
        // In the reversed order the drop point has already been lowered by the drain, so this row
        // also shows that the cargo can be delivered at the lower height.
        if (row.deliver && !row.deliver_first) {
            EXPECT_FALSE(c->may_leave) << "the cargo is still on the quay";
            deliver(c);
        }
        EXPECT_EQ(row.deliver && row.drain, c->may_leave);

        // With the whole party one unit from the boat, distance cannot be the reason for a
        // refusal, and the bubble must name the missing condition instead.
        for (c_scene_character_object* member : {c->brask, c->tobel, c->lirenne})
            member->position = at_boat(1.0f);
        // Draining leaves Tobel as the current character, while the bubbles checked below are
        // Brask's.
        c->current_character = c->brask;
        if (!c->may_leave) {
            c->on_trigger(context(), &app_data, c->boat_button);
            EXPECT_TRUE(shows(c->brask, CANT_LEAVE));
            EXPECT_EQ(0, c->boat_ticks);
            EXPECT_EQ(1, button_count(c->points[ch2::BOAT]->element)) << "the press can be repeated";
        } else {
            // One character too far away is enough to refuse. The limit itself is outside: 5.0 is
            // refused and 4.99 is accepted.
            c->lirenne->position = at_boat(5.0f);
            c->on_trigger(context(), &app_data, c->boat_button);
            EXPECT_TRUE(shows(c->brask, ALL_NEAR)) << "Lirenne at 5.0";
            EXPECT_EQ(0, c->boat_ticks);
            EXPECT_EQ(1, button_count(c->points[ch2::BOAT]->element)) << "the press can be repeated";
            c->lirenne->position = at_boat(4.99f);
            c->on_trigger(context(), &app_data, c->boat_button);
            EXPECT_EQ(ch2::BOAT_FADE_TICKS, c->boat_ticks);
            // Counting from 1 runs one step fewer than the fade lasts, so the talk must not have
            // begun yet; the single step after the loop has to start it.
            for (int i = 1; i < ch2::BOAT_FADE_TICKS; ++i)
                c->step_boat_fade(context(), &app_data);
            EXPECT_FALSE(c->dialogue_active);
            c->step_boat_fade(context(), &app_data);
            EXPECT_TRUE(c->dialogue_active);
            EXPECT_EQ(c->dialogues[ch2::DIALOGUE12], c->dialogue);
            EXPECT_EQ(0, button_count(c->points[ch2::BOAT]->element)) << "the last talk clears the boat";
        }
        leave();
    }
}

TEST_F(c_application_state_game_ch2_test, the_hook_takes_the_cargo_close_enough_and_drops_it_once_it_is_slow)
{
    ch2* c = enter_checkpoint(8);
    // The limit on squared distance lies between these two tries. A miss leaves attachable on, so
    // the next step may try again, while a catch turns it off.
    hook_at(c, c->hook_point + mm_vec3{0.6f, 0.0f, 0.0f}); // squared 0.36
    EXPECT_FALSE(c->attached);
    EXPECT_TRUE(c->attachable);
    hook_at(c, c->hook_point + mm_vec3{0.5f, 0.0f, 0.0f}); // squared 0.25
    EXPECT_TRUE(c->attached);
    EXPECT_FALSE(c->attachable);
    ASSERT_TRUE(c->crane->load_hinge);

    // Being at the drop point is not enough: a squared speed of 0.26 keeps the cargo on the hook,
    // and 0.24 releases it. The release clears the hinge, marks the cargo delivered and starts its
    // settling.
    drop_at(c, c->drop_point, 0.26f);
    EXPECT_TRUE(c->attached) << "still swinging";
    drop_at(c, c->drop_point, 0.24f);
    EXPECT_FALSE(c->attached);
    EXPECT_TRUE(c->delivered);
    EXPECT_EQ(nullptr, c->crane->load_hinge);
    EXPECT_TRUE(c->settling);

    // Hooked again (the laboratory talk's end turns attachable on), once
    // more over the held hinge, then the scene cleared with it held.
    c->attachable = true;
    hook_at(c, c->hook_point);
    ASSERT_TRUE(c->crane->load_hinge);
    // The catch above turned this off, so without setting it again the second call would not try
    // to hook and the case of an existing hinge would go untested.
    c->attachable = true;
    hook_at(c, c->hook_point);
    EXPECT_TRUE(c->crane->load_hinge);
    // Whole steps, unlike the single calls above, run the chapter's full update with the hinge in
    // place before the scene is taken down.
    step(2);
    leave();
}

TEST_F(c_application_state_game_ch2_test, the_reservoir_drains_and_lowers_the_water_boat_drop_point_and_settled_cargo)
{
    ch2* c = enter_checkpoint(8);
    // Each link has a partner for the opposite direction. Both must be closed while the basin is
    // full and both opened at the end, or the bed could be walked one way only.
    for (c_scene_path_link* link : c->reservoir_links) {
        ASSERT_TRUE(link);
        EXPECT_FALSE(link->passable);
        EXPECT_FALSE(link->opposite->passable);
    }
    float mesh_y[ch2::RESERVOIR_MESH_COUNT];
    for (int i = 0; i < ch2::RESERVOIR_MESH_COUNT; ++i)
        mesh_y[i] = c->reservoir_meshes[i]->transform.position.y;
    // The boat is the last entry of the mesh array; the test depends on that order.
    c_scene_mesh_object* boat = c->reservoir_meshes[ch2::RESERVOIR_MESH_COUNT - 1];
    // The boat and its collision box both sink, so their distance is recorded instead of a height.
    // It must be the same after the drain.
    const float boat_box_above_mesh = c->boat_box->transform.position.y - boat->transform.position.y;
    const float drop_y = c->drop_point.y;
    const float cargo_y = c->cargo->target->transform.position.y;

    c->current_character = c->tobel;
    c->on_trigger(context(), &app_data, c->valve_button);
    ASSERT_TRUE(c->draining);
    // With its box the cargo follows physics, not the water.
    for (int i = 0; i < 10; ++i)
        c->step_draining(context());
    EXPECT_EQ(cargo_y, c->cargo->target->transform.position.y);
    // Settling is switched on by hand, without a delivery. After SETTLE_TICKS steps the cargo's
    // physics body is gone, and from then on the water's drop moves its mesh directly.
    c->settling = true;
    for (int i = 0; i < ch2::SETTLE_TICKS; ++i)
        c->step_settling();
    EXPECT_EQ(nullptr, c->cargo->body);
    c->step_draining(context());
    EXPECT_NEAR(cargo_y - ch2::DRAIN_DROP, c->cargo->target->transform.position.y, 1e-5f);

    const int end = drain_end_tick();
    ASSERT_TRUE(end == 420 || end == 421) << end;
    // Ten steps ran while the cargo still had its body and one after it settled, so the loop below
    // continues from 11 and stops one tick short of the end.
    int ticks = 11;
    while (ticks < end - 1) {
        c->step_draining(context());
        ++ticks;
    }
    EXPECT_TRUE(c->draining) << "one tick before the end";
    EXPECT_FALSE(c->reservoir_links[0]->passable);
    c->step_draining(context());
    EXPECT_FALSE(c->draining);
    EXPECT_TRUE(c->drained);
    // The sum passes 1 on the last tick, so exact equality shows that the level is set back to 1
    // and does not keep the overshoot.
    EXPECT_EQ(1.0f, c->drain_level);
    for (c_scene_path_link* link : c->reservoir_links) {
        EXPECT_TRUE(link->passable);
        EXPECT_TRUE(link->opposite->passable);
    }
    // A drop of 4.9 over about 420 ticks is close to 0.0117 a tick, so the tolerance of 0.015
    // allows for one tick more or less but not for two.
    for (int i = 0; i < ch2::RESERVOIR_MESH_COUNT; ++i)
        EXPECT_NEAR(4.9f, mesh_y[i] - c->reservoir_meshes[i]->transform.position.y, 0.015f) << i;
    EXPECT_NEAR(boat_box_above_mesh, c->boat_box->transform.position.y - boat->transform.position.y, 1e-4f);
    // The box's own transform and its Bullet body are separate copies; if the body stayed behind,
    // collisions would happen at the old water level.
    EXPECT_NEAR(c->boat_box->transform.position.y, c->boat_box->body->getCenterOfMassPosition().y(), 1e-4f);
    // The drop point sinks on each tick of the drain, including the ten during which the cargo
    // itself did not move.
    EXPECT_NEAR(drop_y - float(end) * ch2::DRAIN_DROP, c->drop_point.y, 1e-3f);
    step(2);
    leave();
}

TEST_F(c_application_state_game_ch2_test, the_fire_alarm_rings_until_the_guard_is_back_or_its_time_is_up)
{
    ch2* c = enter_checkpoint(0);
    ASSERT_TRUE(c->alarm_light && c->alarm_loop && c->alarm_guard && c->alarm_button);
    const mm_vec3 alarm = c->get_position(mm_string("fire_alarm"));

    // The pointer is kept because the chapter clears alarm_button on the press, and the triggers
    // are compared at the end.
    c_scene_position_trigger* first = c->alarm_button;
    c->on_trigger(context(), &app_data, first);
    EXPECT_EQ(nullptr, c->alarm_button);
    EXPECT_EQ(0, button_count(c->points[ch2::FIRE_ALARM]->element));
    EXPECT_EQ(ch2::ALARM_TICKS, c->alarm_ticks);
    EXPECT_FALSE(c->alarm_loop->muted);
    EXPECT_EQ(C_SCENE_CHARACTER_ALERT_SUSPICIOUS, c->alarm_guard->alert_level);
    c->step_alarm(context());
    // The step counts down before it sets the light, so the first flicker uses 1999 and not 2000.
    // The intensity swings between 1.7 and 41.7, and 1.7 is also its value at rest.
    EXPECT_FLOAT_EQ(21.7f + 20.0f * sinf(1999.0f * 0.25f), c->alarm_light->intensity);

    // Calm and within a squared 5 of the alarm: over at once.
    c->alarm_guard->alert_level = C_SCENE_CHARACTER_ALERT_CALM;
    // Two units below the alarm gives a squared distance of 4, inside the limit of 5.
    c->alarm_guard->position = alarm - mm_vec3{0.0f, 2.0f, 0.0f};
    c->step_alarm(context());
    EXPECT_EQ(0, c->alarm_ticks);
    EXPECT_EQ(1.7f, c->alarm_light->intensity);
    EXPECT_TRUE(c->alarm_loop->muted);
    ASSERT_TRUE(c->alarm_button);

    // Suspicious all along: the full 2000 ticks.
    c_scene_position_trigger* second = c->alarm_button;
    c->on_trigger(context(), &app_data, second);
    // The guard still stands beside the alarm from the first round, so his suspicion is what must
    // keep it ringing now.
    c->alarm_guard->alert_level = C_SCENE_CHARACTER_ALERT_SUSPICIOUS;
    // Starting at 1 leaves exactly one tick, on which the loop must still be audible; the next
    // step silences it and offers a new button.
    for (int i = 1; i < ch2::ALARM_TICKS; ++i)
        c->step_alarm(context());
    EXPECT_EQ(1, c->alarm_ticks);
    EXPECT_FALSE(c->alarm_loop->muted);
    c->step_alarm(context());
    EXPECT_EQ(0, c->alarm_ticks);
    EXPECT_TRUE(c->alarm_loop->muted);
    EXPECT_EQ(1.7f, c->alarm_light->intensity);
    ASSERT_TRUE(c->alarm_button);
    EXPECT_EQ(1, button_count(c->points[ch2::FIRE_ALARM]->element));
    for (c_scene_position_trigger* other : {first, second, c->intro_trigger})
        EXPECT_NE(other, c->alarm_button);
    // The new trigger has to be in the scene's list exactly once: missing, it could not fire, and
    // listed twice, it could fire twice.
    int listed = 0;
    for (auto* n = c->scene.positions.triggers.head(); n; n = n->next)
        listed += n->payload == c->alarm_button;
    EXPECT_EQ(1, listed);
}

// The fire alarm played from the quay, where the catwalk's ladder comes
// down beside it: a click under its button while the button does not show
// yet walks Brask to the quay beneath it; from the far side of the ladder's
// foot one click on the button rings the alarm at once, Brask never off the
// quay. The guard it lures ends his walk on the quay too.
TEST_F(c_application_state_game_ch2_test, one_click_from_the_quay_rings_the_fire_alarm_with_everyone_on_the_quay)
{
    const int INPUT_TICKS = 250;
    const float QUAY_Y = 0.0f;
    const float ON_QUAY = 0.01f;
    const float BUTTON_RAISE = 2.5f; // the bar's button above the alarm's foot
    const float BEYOND_LADDER_X = -6.0f;
    ch2* c = enter_checkpoint(1);
    tick(INPUT_TICKS);
    c_scene_character_object* brask = state->current_character;
    const mm_vec3 alarm = c->points[ch2::FIRE_ALARM]->position;
    c_scene_ui_element_button_bar& bar = bar_of(c->points[ch2::FIRE_ALARM]->element);
    // An alpha below 255 means the bar is not fully shown, so the click that follows is meant as a
    // walk and not as a press.
    ASSERT_LT(bar.box.alpha, 255) << "the alarm's button shows from the checkpoint";
    int x = 0;
    int y = 0;
    // The point is raised to the height of the button before it is projected to a pixel, so the
    // click lands where the button would be and not at the alarm's foot.
    ASSERT_TRUE(pixel_of(alarm + mm_vec3{0.0f, BUTTON_RAISE, 0.0f}, &x, &y));
    click(x, y);
    ASSERT_TRUE(wait_for([brask]() { return brask->motion == C_SCENE_CHARACTER_MOTION_STANDING && !brask->moving; },
                         WALK_TICKS, "the walk under the alarm"));
    EXPECT_NEAR(QUAY_Y, brask->position.y, ON_QUAY) << "at x " << brask->position.x;
    EXPECT_EQ(0, c->alarm_ticks);

    ASSERT_TRUE(walk_to_point({BEYOND_LADDER_X, QUAY_Y, 0.0f}, "the quay beyond the ladder"));
    // The greatest height is sampled during the whole press, because Brask could climb the ladder,
    // come back down and still end at the right height.
    float highest = brask->position.y;
    ASSERT_TRUE(press(c->points[ch2::FIRE_ALARM]->element, bar.buttons.head()->payload, PRESS_TICKS, [&]() {
        highest = std::max(highest, brask->position.y);
        return c->alarm_ticks > 0;
    }));
    EXPECT_NEAR(QUAY_Y, highest, ON_QUAY);

    // The route is sought on a copy of the walker, which keeps the query apart from the walk the
    // guard is really on.
    c_scene_path_walker guard = c->alarm_guard->walker;
    mm_array<c_scene_path_link*> route;
    float stop_fraction = 0.0f;
    bool turn = false;
    mm_vec3 reached;
    ASSERT_TRUE(guard.find_route(c->get_position(mm_string("fire_alarm")), &route, &stop_fraction, &turn, &reached));
    EXPECT_NEAR(QUAY_Y, reached.y, ON_QUAY) << "at x " << reached.x;
    leave();
}

// The guard the fire alarm lures comes to it while the reservoir is still
// full: over the catwalk, never stopping at the closed bed's edge. (Each
// point of his rounds is walked in c_chapter_walks.) The party waits far
// off, out of his way.
TEST_F(c_application_state_game_ch2_test, the_guard_the_fire_alarm_lures_comes_to_the_quay_over_the_catwalk)
{
    const float ARRIVED = 1.0f;
    const int COME_TICKS = 6000;
    ch2* c = enter_checkpoint(1);
    c_scene_character_object* guard = c->alarm_guard;
    ASSERT_TRUE(guard && c->alarm_button);
    const mm_vec3 alarm = c->get_position(mm_string("fire_alarm"));
    const mm_vec3 away = c->get_position(mm_string("cp_lirenne_t"));
    // Not every member need be present at this checkpoint, so null entries are passed over.
    for (c_scene_character_object* member : {c->brask, c->tobel, c->lirenne})
        if (member)
            state->place_character(member, away);
    c->on_trigger(context(), &app_data, c->alarm_button);
    ASSERT_GT(c->alarm_ticks, 0);
    float highest = guard->position.y;
    EXPECT_TRUE(wait_for(
        [&]() {
            highest = std::max(highest, guard->position.y);
            // The height is part of the arrival: a guard on the catwalk above the alarm matches in
            // x but has not come down yet.
            return std::fabs(guard->position.x - alarm.x) < ARRIVED && std::fabs(guard->position.y) < 0.01f;
        },
        COME_TICKS, "the guard at the alarm"))
        << "he stands at (" << guard->position.x << ", " << guard->position.y << ")";
    EXPECT_GT(highest, 11.0f) << "he came by the catwalk";
    EXPECT_FALSE(guard->dead);
    leave();
}

TEST_F(c_application_state_game_ch2_test, the_crane_arrows_and_tobels_own_talks_are_offered_to_him_alone)
{
    ch2* c = enter_checkpoint(0);
    const struct {
        int point;
        int buttons;
    } rows[] = {{ch2::CRANE_CONTROL, 4}, {ch2::TOBELEQUIPMENT_POINT, 1}, {ch2::TOBELEQUIPMENT2_POINT, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.point);
        const std::vector<c_scene_ui_button*> buttons = buttons_of(c->points[row.point]->element);
        ASSERT_EQ(size_t(row.buttons), buttons.size());
        for (c_scene_ui_button* button : buttons) {
            for (c_scene_character_object* member : {c->brask, c->lirenne}) {
                // Availability is worked out anew for the type passed in. Asking for the others
                // first and for Tobel last shows that a button turned off for one character comes
                // back for the next.
                button->update_availability(member->type);
                EXPECT_FALSE(button->is_available);
            }
            button->update_availability(c->tobel->type);
            EXPECT_TRUE(button->is_available);
        }
    }
    // Anyone may examine the cargo and the barrel.
    for (int point : {int(ch2::DOCKSCARGO1_POINT), int(ch2::BARREL_POINT)})
        EXPECT_FALSE(buttons_of(c->points[point]->element).at(0)->is_bound);
}

TEST_F(c_application_state_game_ch2_test, only_tobel_opens_the_valve)
{
    ch2* c = enter_checkpoint(8);
    // Keeping the pointer lets the test prove that a refusal leaves the very same trigger in
    // place, ready for Tobel, and not a replacement.
    c_scene_position_trigger* valve = c->valve_button;
    ASSERT_TRUE(valve);
    c->current_character = c->brask;
    c->on_trigger(context(), &app_data, valve);
    EXPECT_TRUE(shows(c->brask, WRONG_CHARACTER));
    EXPECT_FALSE(c->draining);
    EXPECT_EQ(valve, c->valve_button);
    EXPECT_EQ(1, button_count(c->points[ch2::RES_VALVE]->element));

    c->current_character = c->tobel;
    c->on_trigger(context(), &app_data, valve);
    EXPECT_TRUE(c->draining);
    EXPECT_EQ(nullptr, c->valve_button);
    EXPECT_EQ(0, button_count(c->points[ch2::RES_VALVE]->element));
}

TEST_F(c_application_state_game_ch2_test, the_last_talk_leaves_for_chapter_3_after_21_steps)
{
    ch2* c = enter_checkpoint(8);
    // Ending the last talk directly skips the puzzle and the boat, so the 21 steps are counted
    // from the talk's end alone.
    c->on_dialogue_end(context(), &app_data, c->dialogues[ch2::DIALOGUE12]);
    EXPECT_TRUE(c->chapter_complete);
    step(20);
    EXPECT_FALSE(app_data.change_state);
    step(1);
    EXPECT_TRUE(app_data.change_state);
    EXPECT_EQ(3, app_data.next_state_id);
    EXPECT_EQ(3, app_data.save_data.current_level);
    EXPECT_EQ(0, app_data.save_data.current_checkpoint);
}

// Escape and the pause button during the boat's fade and the completion
// after the last talk: no pause menu opens over either, the fade stays on
// screen and runs on, and chapter 3 follows.
TEST_F(c_application_state_game_ch2_test, escape_neither_pauses_nor_hides_the_closing_fades)
{
    const int ESCAPE = 256;
    ch2* c = enter_checkpoint(8);
    deliver(c);
    drain(c);
    ASSERT_TRUE(c->may_leave);
    for (c_scene_character_object* member : {c->brask, c->tobel, c->lirenne})
        member->position = at_boat(1.0f);
    c->current_character = c->brask;
    c->on_trigger(context(), &app_data, c->boat_button);
    ASSERT_EQ(ch2::BOAT_FADE_TICKS, c->boat_ticks);

    // Both ways to the pause menu are tried together: the key pressed and released, and the event
    // of the button on screen.
    auto press_pause = [&]() {
        state->on_key(context(), &app_data, ESCAPE, 1);
        state->on_key(context(), &app_data, ESCAPE, 0);
        state->on_ui_event(context(), &app_data, c_application_state_game::EVENT_PAUSE);
        EXPECT_FALSE(state->panel_pause->visible);
        EXPECT_TRUE(state->panel_hud->visible);
    };
    // The attempts fall on the first tick of the fade, halfway through and on the last tick, where
    // an off-by-one in the guard would show.
    const int boat_presses[] = {ch2::BOAT_FADE_TICKS, ch2::BOAT_FADE_TICKS / 2, 1};
    int steps = 0;
    for (int at : boat_presses) {
        SCOPED_TRACE(at);
        // The limit on steps ends the loop if a pause did stop the countdown; the total checked
        // below then fails.
        while (c->boat_ticks > at && steps < ch2::BOAT_FADE_TICKS) {
            step();
            ++steps;
        }
        press_pause();
        EXPECT_TRUE(state->title_backdrop->visible) << "the fade stays on screen";
    }
    step();
    // Going from BOAT_FADE_TICKS down to 1 takes one step fewer than the fade's length, and the
    // step just made completes it. A larger total would mean that an attempt to pause had cost a
    // tick.
    EXPECT_EQ(ch2::BOAT_FADE_TICKS, steps + 1) << "the fade never stopped";
    ASSERT_TRUE(c->dialogue_active);
    ASSERT_TRUE(finish_dialogue());
    ASSERT_TRUE(c->chapter_complete);
    // Completion takes 21 steps, so 30 leaves room and still ends. The pause is tried before each
    // of them.
    for (int i = 0; i < 30 && !app_data.change_state; ++i) {
        press_pause();
        step();
    }
    EXPECT_TRUE(app_data.change_state);
    EXPECT_EQ(3, app_data.next_state_id);
    EXPECT_EQ(3, app_data.save_data.current_level);
}

} // namespace

namespace {

// The mean colour (0..255 per channel) of the window's pixels in the
// rectangle between two pixels (rows counted from the top).
struct region_mean {
    double r = 0.0, g = 0.0, b = 0.0;
    // The three channels together reach at most 765, and the thresholds in the reservoir test are
    // on this scale.
    double sum() const { return r + g + b; }
};

// The corners may come in any order and both belong to the rectangle, so a single pixel is a valid
// region. They must lie inside the window, since the index into pixels is not checked.
region_mean mean_between(const std::vector<unsigned char>& pixels, int width, int height, int x0, int y0, int x1,
                         int y1)
{
    region_mean m;
    long count = 0;
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) {
        for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) {
            // Rows come bottom up.
            const unsigned char* p = &pixels[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 3];
            m.r += p[0];
            m.g += p[1];
            m.b += p[2];
            ++count;
        }
    }
    if (count) {
        m.r /= double(count);
        m.g /= double(count);
        m.b /= double(count);
    }
    return m;
}

} // namespace

// The reservoir in the deferred renderer, camera over the basin: the water
// is a veil of its colour over the basin behind it, neither white nor black,
// and what lies behind it still shows. The frame without the water's two
// groups is the scene behind.
TEST_F(c_application_state_game_ch2_test, the_reservoir_is_a_veil_over_the_basin_behind_it)
{
    enter_checkpoint(0);
    ASSERT_FALSE(g_force_forward_render) << "the deferred renderer";
    step(2);
    // The camera is placed after the last step, and both frames are drawn without another one, so
    // the chapter's update cannot move it between the two pictures.
    state->camera.position = {-20.0f, 1.0f, -17.0f};
    auto frame = [this]() {
        context()->resource_queue.flush_updates();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        state->camera.update(context()->aspect);
        context()->current_camera = &state->camera;
        state->renderer->render(context(), &state->scene, &state->camera, true);
        context()->unbind_all();
        std::vector<unsigned char> pixels(size_t(WINDOW_WIDTH) * WINDOW_HEIGHT * 3);
        // With an alignment of 1 the rows follow each other without padding, as the buffer's size
        // and the index in mean_between assume. GL's default of 4 would pad rows whose byte length
        // is not a multiple of 4.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    // Inside the water's front face, clear of its edges and of the boat.
    int x0, y0, x1, y1;
    // The first point is the lower left one and the second the upper right one. Screen rows count
    // downwards, so y0 is the larger row, which is why the bounds below test y1 against 0 and y0
    // against the height.
    ASSERT_TRUE(pixel_of({-23.0f, -4.5f, -2.0f}, &x0, &y0));
    ASSERT_TRUE(pixel_of({-17.5f, -1.8f, -2.0f}, &x1, &y1));
    ASSERT_TRUE(x0 >= 0 && x1 < WINDOW_WIDTH && y1 >= 0 && y0 < WINDOW_HEIGHT)
        << x0 << " " << x1 << " " << y0 << " " << y1;

    const std::vector<unsigned char> with_water = frame();
    // Both water groups moved far below the level.
    mm_array<mm_plane> everywhere;
    // A query without planes has nothing to cull by, so it returns the whole group. Moving the
    // meshes away, instead of removing them, leaves the scene's lists as they were for the later
    // teardown.
    for (uint32_t group : {5u, 6u}) {
        mm_paged_array<c_scene_mesh::octree_item*> found;
        state->scene.meshes.groups[group].query(everywhere, found);
        ASSERT_GT(found.count(), 0u) << group;
        for (uint32_t i = 0; i < found.count(); ++i)
            found[i]->payload->transform.position.y -= 1000.0f;
    }
    const std::vector<unsigned char> behind = frame();

    const region_mean water = mean_between(with_water, WINDOW_WIDTH, WINDOW_HEIGHT, x0, y0, x1, y1);
    const region_mean basin = mean_between(behind, WINDOW_WIDTH, WINDOW_HEIGHT, x0, y0, x1, y1);
    const mm_vec3 fog = state->scene.lights.directional.fog_color;
    // The water's colour is taken as the square of the fog colour divided by 4, summed over the
    // channels to match region_mean::sum(). A fog of 0.4 in each channel gives 255 * 0.48 / 4 =
    // 30.6.
    const double veil = 255.0 * (fog.x * fog.x + fog.y * fog.y + fog.z * fog.z) / 4.0;
    // The limits below are shares of the gap between basin and veil, so the gap must be wide
    // enough for those shares to mean something.
    ASSERT_GT(basin.sum(), veil + 30.0) << "a basin lighter than the water's colour";
    EXPECT_LT(water.sum(), 3.0 * 230.0) << "not a white sheet";
    EXPECT_GT(water.sum(), 3.0 * 8.0) << "not a black sheet";
    // The water must close at least a tenth of the gap and leave more than 35 percent of it. With
    // a basin of 200 and a veil of 50 the gap is 150, so the sum has to lie between 102.5 and 185.
    EXPECT_LT(water.sum(), basin.sum() - 0.1 * (basin.sum() - veil)) << "the water veils the basin";
    EXPECT_GT(water.sum() - veil, 0.35 * (basin.sum() - veil)) << "the basin shows through the water";
    step(1);
    leave();
}

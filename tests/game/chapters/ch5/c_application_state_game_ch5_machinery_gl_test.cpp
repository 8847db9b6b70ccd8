// The crane hall and the valve room on the builder's factory level, with a
// chapter that makes only these stages' props: hooking and dropping the
// cargo with the hook placed directly, the cart following its box and
// crossing into the zinc, the crucible tipping, and the valve buttons.
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include "game/chapters/ch5/c_application_state_game_ch5.h"
#include "game/play/c_scene_ui_button_crane_control.h"
#include "game/play/c_scene_ui_button_trigger.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/audio/c_scene_audio_ambient.h"
#include "game/world/c_scene_mesh_model_instance.h"
#include "game/world/c_scene_physics_box.h"
#include "game/world/c_scene_physics.h"
#include "game/world/c_scene_sprite.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/machinery/c_scene_attached_body.h"
#include "game/world/machinery/c_scene_crane.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using ch5 = c_application_state_game_ch5;

// Runs the crane hall and valve room steps of the chapter one call at a time and compares the
// state after each call with worked numbers. A cut-down chapter loads the real scene and script
// but runs just the set-ups and steps used here. Each test enters it through the fixture, raises
// the waiting flags and places hook, cargo or cart by hand. It then calls the step itself and
// reads back flags, transforms and the buttons on the points. Each test ends with leave(), so the
// chapter is also taken down from the state the test left it in.
const int32_t FACTORY_LEVEL = 5;
const char* const POINT_NAMES[ch5::POI_COUNT] = {
    "entity_speech",  "important_machinery", "cooling_controlroom", "escape_road",
    "crane_control",  "entity_valve_wheels", "roller_control",      "crucible_control",
    "fire_alarm",     "secondary_machine_obs_1", "secondary_machine_obs_2"};

// The factory level with only the crane hall's and the valve room's set-up,
// and only their per-tick steps.
class stage : public ch5 {
public:
    void load_level(mm_context* context, c_app_data*) override
    {
        scene.load(context, mm_string("fty/scene.xml"));
        script.load(context, mm_string("script/ch5.xml"));
    }
    // The points are filled before the set-ups run, in the order of POINT_NAMES, so that array has
    // to keep the order of the POI_ constants. A name in the wrong place would put a button on the
    // wrong point.
    void setup_level(mm_context* context, c_app_data*) override
    {
        lirenne = scene.characters.find(mm_string("lirenne"), true);
        tobel = scene.characters.find(mm_string("tobel"), true);
        for (int i = 0; i < POI_COUNT; ++i)
            points[i] = add_entity_at(context, mm_string(POINT_NAMES[i]));
        setup_cart(context);
        setup_crane(context);
        setup_tower(context);
        setup_fire(context);
    }
    // The cart is driven, then brought to its box, and only then held against the zinc line, the
    // order the zinc test also uses. The pick comes before the drop, so a cargo hooked this tick
    // can already be tested for the drop.
    void update_level(mm_context* context, c_app_data* app_data) override
    {
        step_crane_raise();
        step_cart_drive();
        step_cart_follow();
        step_zinc_line(context);
        step_crucible(context, app_data);
        step_cargo_pick(context);
        step_cargo_drop(context);
    }
    // Triggers do nothing in this stage, so the tests call press_valve and press_valve_wheels
    // themselves instead of sending a trigger.
    void on_trigger(mm_context*, c_app_data*, c_scene_position_trigger*) override {}
};

// The cast is unchecked, so the element must be a multibox. The result refers into the element and
// lasts no longer than it does.
c_scene_ui_element_button_bar& bar_of(c_scene_ui_element* element)
{
    return static_cast<c_scene_ui_element_multibox*>(element)->button_bar;
}

// Walks the linked list from its head; an empty bar has a null head and counts 0.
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
    // Starting from the present transform keeps the box's rotation; only the origin is replaced.
    btTransform frame = box->body->getWorldTransform();
    frame.setOrigin(btVector3(point.x, point.y, point.z));
    box->body->setWorldTransform(frame);
    // Bullet keeps the body's own transform and the motion state's apart, so both are set;
    // otherwise code reading the motion state would still see the old place.
    box->body->getMotionState()->setWorldTransform(frame);
    box->body->setLinearVelocity(btVector3(velocity.x, velocity.y, velocity.z));
    box->body->setAngularVelocity(btVector3(0, 0, 0));
}

class c_application_state_game_ch5_machinery_test : public c_chapter_driver_test {
protected:
    // The base set-up has to run first, because the window is looked at after it. A skip raised in
    // SetUp keeps the test body from running at all.
    void SetUp() override
    {
        c_chapter_driver_test::SetUp();
        if (!window)
            GTEST_SKIP() << "no GL context";
    }

    stage* enter_stage()
    {
        stage* s = new stage;
        // The last argument is the checkpoint to enter at. The tests keep using the raw pointer
        // until leave() and never delete it themselves.
        enter_at(s, FACTORY_LEVEL, 2);
        return s;
    }
};

} // namespace

// Tries each limit from both sides, first distance for the pick, then speed for the drop, and ends
// by leaving with a hinge still held.
TEST_F(c_application_state_game_ch5_machinery_test, the_hook_takes_the_cargo_close_enough_and_drops_it_once_slow)
{
    stage* c = enter_stage();
    ASSERT_TRUE(c->crane && c->crane->hook_model && c->cargo && c->cargo->body);
    // Raised by hand here; in play the end of the first machinery talk raises it, as the crane
    // arrows test shows.
    c->awaiting_cargo_pick = true;
    c->crane->hook_model->transform.position = c->cargo_pick_point + mm_vec3{0.6f, 0.0f, 0.0f}; // squared 0.36
    // A hook 0.6 away is refused and one 0.5 away is taken, so the limit on the squared distance
    // lies between 0.25 and 0.36. A refusal leaves the flag up, and the next tick tries again.
    c->step_cargo_pick(context());
    EXPECT_TRUE(c->awaiting_cargo_pick);
    EXPECT_EQ(nullptr, c->crane->load_hinge);
    c->crane->hook_model->transform.position = c->cargo_pick_point + mm_vec3{0.5f, 0.0f, 0.0f}; // squared 0.25
    c->step_cargo_pick(context());
    EXPECT_FALSE(c->awaiting_cargo_pick);
    EXPECT_TRUE(c->awaiting_cargo_drop);
    ASSERT_TRUE(c->crane->load_hinge);

    c->crane->hook_model->transform.position = c->cargo_drop_point;
    // Hook and cargo both stand on the drop point, so speed alone decides. At 0.51 the square is
    // 0.2601 and the cargo stays hooked; at 0.49 it is 0.2401 and the hinge goes.
    put_body(c->cargo->body, c->cargo_drop_point, {0.51f, 0.0f, 0.0f}); // squared 0.2601
    c->step_cargo_drop(context());
    EXPECT_TRUE(c->awaiting_cargo_drop) << "still swinging";
    put_body(c->cargo->body, c->cargo_drop_point, {0.49f, 0.0f, 0.0f});
    c->step_cargo_drop(context());
    EXPECT_FALSE(c->awaiting_cargo_drop);
    EXPECT_EQ(nullptr, c->crane->load_hinge);
    EXPECT_TRUE(c->holding_crane_raise);
    ASSERT_TRUE(c->trigger_roller);
    EXPECT_EQ(-10.0f, c->trigger_roller->centre.y);
    // An assertion that stops the test, since the next line reads the head of the list and an
    // empty bar would have none.
    ASSERT_EQ(1, button_count(c->points[ch5::POI_ROLLER_CONTROL]->element));
    c_scene_ui_button* roller = bar_of(c->points[ch5::POI_ROLLER_CONTROL]->element).buttons.head()->payload;
    EXPECT_TRUE(roller->is_bound);
    EXPECT_EQ(ch5::TOBEL_TYPE, roller->character_type);

    // Hooked twice over a held hinge, then the scene cleared with it held.
    c->awaiting_cargo_pick = true;
    c->crane->hook_model->transform.position = c->cargo_pick_point;
    c->step_cargo_pick(context());
    // The first pick lowered the flag, so it is raised again to ask for a second hook while the
    // first hinge still exists.
    c->awaiting_cargo_pick = true;
    c->step_cargo_pick(context());
    EXPECT_TRUE(c->crane->load_hinge);
    step(2);
    leave();
}

// Places only the physics box, then works out by hand where the cart and each wheel must stand and
// how far the wheels have rolled.
TEST_F(c_application_state_game_ch5_machinery_test, the_cart_and_its_wheels_follow_the_box_turned_by_its_travel)
{
    stage* c = enter_stage();
    ASSERT_TRUE(c->cart && c->cart_box);
    for (c_scene_mesh_model_instance* wheel : c->cart_wheels)
        ASSERT_TRUE(wheel);
    // The box turned a quarter about y and moved to x = 20.5.
    btTransform frame;
    frame.setIdentity();
    // Bullet takes an axis and an angle in radians, so the turn is 0.5 rad, about 28.6 degrees. A
    // turned box shows whether the offsets are rotated with it.
    frame.setRotation(btQuaternion(btVector3(0, 1, 0), 0.5f));
    frame.setOrigin(btVector3(20.5f, 1.0f, 0.25f));
    c->cart_box->body->setWorldTransform(frame);
    c->step_cart_follow();
    const mm_transform box = c_scene_physics_transform_from_bullet(frame);
    // The offset is kept in the box's own axes, so it is turned by the box's rotation before it is
    // taken off. The vector stands left of the matrix, which makes the matrix rows the turned
    // axes.
    const mm_vec3 expected = box.position - c->cart_box_offset * box.rotation;
    const mm_vec3 at = c->cart->transform.position;
    EXPECT_NEAR(expected.x, at.x, 1e-4f);
    EXPECT_NEAR(expected.y, at.y, 1e-4f);
    EXPECT_NEAR(expected.z, at.z, 1e-4f);
    // The roll angle in radians is the cart's x itself, not the distance since it started: one
    // unit of travel turns a wheel by one radian, and a cart at x = 20 has its wheels at 20 rad.
    const float a = at.x;
    for (int i = 0; i < ch5::WHEEL_COUNT; ++i) {
        const c_scene_mesh_model_instance* wheel = c->cart_wheels[i];
        const mm_vec3 offset = c->cart_wheel_offsets[i] * box.rotation;
        EXPECT_NEAR(at.x + offset.x, wheel->transform.position.x, 1e-4f) << "wheel " << i;
        EXPECT_NEAR(at.z + offset.z, wheel->transform.position.z, 1e-4f) << "wheel " << i;
        for (int row = 0; row < 3; ++row) {
            // Each row of the box's rotation is turned by the angle in the x-y plane and keeps its
            // z. The roll is thus applied after the box's own turn, about the world's z axis.
            const mm_vec3 r = box.rotation.rows[row];
            EXPECT_NEAR(r.x * cosf(a) - r.y * sinf(a), wheel->transform.rotation.rows[row].x, 1e-4f);
            EXPECT_NEAR(r.x * sinf(a) + r.y * cosf(a), wheel->transform.rotation.rows[row].y, 1e-4f);
            EXPECT_NEAR(r.z, wheel->transform.rotation.rows[row].z, 1e-5f);
        }
    }
    leave();
}

// Sets the cart exactly on the line, then just past it, then steps once more, to show that the
// crossing is a strict comparison and takes effect a single time.
TEST_F(c_application_state_game_ch5_machinery_test, the_cart_crossing_the_zinc_line_stops_once_and_offers_the_crucible)
{
    stage* c = enter_stage();
    ASSERT_TRUE(c->cart && c->cart_box);
    // A local object lent to the chapter through a plain pointer. It has to be taken back before
    // leave(), so that the chapter's teardown never meets it.
    c_scene_audio_ambient loop;
    c->cart_loop = &loop;
    c->cart_rolling = true;
    c->holding_crane_raise = true;
    btTransform frame = c->cart_box->body->getWorldTransform();
    // The line stands 2 short of the crucible, where the cart's front meets it.
    ASSERT_TRUE(c->crucible);
    EXPECT_FLOAT_EQ(c->crucible->transform.position.x - 2.0f, c->zinc_line_x);
    // The follow step takes the offset off the box's position, so adding it here puts the cart's x
    // on the line itself. That holds while the box stands unturned, as its offset is then not
    // rotated.
    frame.setOrigin(btVector3(c->zinc_line_x + c->cart_box_offset.x, frame.getOrigin().y(), frame.getOrigin().z()));
    c->cart_box->body->setWorldTransform(frame);
    c->step_cart_follow();
    c->step_zinc_line(context());
    EXPECT_TRUE(c->cart_rolling) << "on the line exactly";
    // One hundredth past the line is enough; the follow step must run again first, or the cart
    // would still stand at its old place.
    frame.setOrigin(frame.getOrigin() + btVector3(0.01f, 0, 0));
    c->cart_box->body->setWorldTransform(frame);
    c->step_cart_follow();
    c->step_zinc_line(context());
    EXPECT_FALSE(c->cart_rolling);
    EXPECT_FALSE(c->holding_crane_raise);
    EXPECT_TRUE(loop.muted);
    ASSERT_TRUE(c->trigger_crucible);
    c_scene_ui_element* control = c->points[ch5::POI_CRUCIBLE_CONTROL]->element;
    ASSERT_EQ(1, button_count(control));
    EXPECT_EQ(ch5::TOBEL_TYPE, bar_of(control).buttons.head()->payload->character_type);
    // The cart is still past the line, but it is no longer rolling, so the step must not add a
    // second button.
    c->step_zinc_line(context());
    EXPECT_EQ(1, button_count(control)) << "only once";
    c->cart_loop = nullptr;
    leave();
}

// The angle is minus the tick count over 240, so tick 1 gives -1/240 rad and tick 239 gives
// -239/240, about -57 degrees. From there the crucible holds still until the 301st step ends the
// tipping.
TEST_F(c_application_state_game_ch5_machinery_test, the_crucible_tips_for_239_ticks_and_opens_the_cooling_room_at_301)
{
    stage* c = enter_stage();
    ASSERT_TRUE(c->crucible);
    // A copy of the resting rotation. Each expected pose is worked out from it and not from the
    // pose before, so rounding cannot add up over the ticks.
    const mm_mat3 base = c->crucible_base.rotation;
    const mm_vec3 position = c->crucible->transform.position;
    c->crucible_tipping = true;
    // A turn about the x axis mixes only the y and z of each row, so x is not compared.
    auto expect_turned = [&](float a) {
        for (int row = 0; row < 3; ++row) {
            const mm_vec3 b = base.rows[row];
            EXPECT_NEAR(b.y * cosf(a) - b.z * sinf(a), c->crucible->transform.rotation.rows[row].y, 1e-5f);
            EXPECT_NEAR(b.y * sinf(a) + b.z * cosf(a), c->crucible->transform.rotation.rows[row].z, 1e-5f);
        }
    };
    c->step_crucible(context(), &app_data);
    expect_turned(-1.0f / 240.0f);
    // Goes by the chapter's own counter, which each step is expected to raise by one while the
    // crucible tips.
    while (c->crucible_ticks < 239)
        c->step_crucible(context(), &app_data);
    expect_turned(-239.0f / 240.0f);
    while (c->crucible_ticks < 300)
        c->step_crucible(context(), &app_data);
    expect_turned(-239.0f / 240.0f);
    EXPECT_EQ(position.x, c->crucible->transform.position.x);
    EXPECT_TRUE(c->crucible_tipping);
    EXPECT_EQ(0, button_count(c->points[ch5::POI_COOLING_CONTROLROOM]->element));
    // Emptied just before the 301st step, so that a checkpoint found afterwards can only have come
    // from that step or the tick behind it.
    saved_checkpoints.clear();
    c->step_crucible(context(), &app_data);
    EXPECT_FALSE(c->crucible_tipping);
    EXPECT_FALSE(c->show_sabotage_objective);
    tick(1);
    ASSERT_FALSE(saved_checkpoints.empty());
    EXPECT_EQ(3, saved_checkpoints.back());
    leave();
}

// Follows the count of keys through closing, refusal and reopening, and checks lamps, icons and
// buttons at each stage; the last part projects lamp and button to the screen.
TEST_F(c_application_state_game_ch5_machinery_test, valves_take_and_give_keys_and_swap_their_lamps_and_icons)
{
    stage* c = enter_stage();
    ASSERT_EQ(uint32_t(ch5::VALVE_COUNT), c->valves.count());
    c->press_valve_wheels(context(), &app_data);
    EXPECT_EQ(3u, c->valve_keys);
    EXPECT_TRUE(c->valves_active);
    // Gives the material pointer of the valve's first button, so two icons count as the same only
    // if they share one material.
    auto icon_of = [&](int i) { return bar_of(c->valves[uint32_t(i)]->marker).buttons.head()->payload->quad.material; };
    for (int i = 0; i < ch5::VALVE_COUNT; ++i) {
        ASSERT_TRUE(c->trigger_valves[i]);
        EXPECT_EQ(icon_of(0), icon_of(i));
        EXPECT_TRUE(c->valves[uint32_t(i)]->light_open->visible);
        EXPECT_FALSE(c->valves[uint32_t(i)]->light_closed->visible);
    }
    const auto* open_icon = icon_of(0);
    // Indices 3 to 5 are valves 4 to 6 by number. Closing those leaves the three pipes with water,
    // so the tower does not catch fire, and each costs one key: 3, 2, 1, 0.
    for (int i : {3, 4, 5})
        c->press_valve(context(), &app_data, i);
    EXPECT_EQ(0u, c->valve_keys);
    // A fourth close is refused over that valve.
    c->press_valve(context(), &app_data, 0);
    EXPECT_FALSE(c->valves[0]->closed);
    // The refusal shows as a running status timer on the marker of the valve that was pressed.
    EXPECT_GT(c->valves[0]->marker->status.timer, 0);
    EXPECT_EQ(open_icon, icon_of(0));
    EXPECT_TRUE(c->valves[3]->closed);
    EXPECT_NE(open_icon, icon_of(3));
    EXPECT_EQ(icon_of(4), icon_of(3));
    EXPECT_FALSE(c->valves[3]->light_open->visible);
    EXPECT_TRUE(c->valves[3]->light_closed->visible);
    // Reopening gives a key back; the same id toggles the valve again.
    c_scene_position_trigger* id = c->trigger_valves[3];
    // Reopening brings the keys from 0 to 1, and closing the valve again spends that one.
    c->press_valve(context(), &app_data, 3);
    EXPECT_EQ(1u, c->valve_keys);
    EXPECT_FALSE(c->valves[3]->closed);
    EXPECT_EQ(open_icon, icon_of(3));
    EXPECT_TRUE(c->valves[3]->light_open->visible);
    EXPECT_EQ(id, static_cast<c_scene_ui_button_trigger*>(bar_of(c->valves[3]->marker).buttons.head()->payload)->trigger);
    c->press_valve(context(), &app_data, 3);
    EXPECT_TRUE(c->valves[3]->closed);
    EXPECT_EQ(0u, c->valve_keys);
    // Three presses have swapped the icon each time, yet the bar must still hold one button and
    // not a pile of them.
    EXPECT_EQ(1, button_count(c->valves[3]->marker));

    // Seen from where the camera follows a player at the valve, its button
    // leaves its lamp, red or green, in sight.
    const float aspect = context()->aspect;
    // The low corner fills entries 0 and 2 and the high corner 1 and 3, so out reads x from, x to,
    // y from, y to.
    auto screen = [&](const mm_vec3& low, const mm_vec3& high, float out[4]) {
        c->camera.project(low, aspect, out[0], out[2]);
        c->camera.project(high, aspect, out[1], out[3]);
    };
    for (int i = 0; i < ch5::VALVE_COUNT; ++i) {
        SCOPED_TRACE("valve " + std::to_string(i));
        c_scene_ui_element_button_bar& bar = bar_of(c->valves[uint32_t(i)]->marker);
        const int type = bar.buttons.head()->payload->character_type;
        const mm_vec3 lamp = c->valves[uint32_t(i)]->light_open->transform.position;
        c->camera.position = {lamp.x, lamp.y, -17.0f};
        c->camera.update(aspect);
        // Forty updates give the button time to fade in; the assertion on alpha 255 makes sure it
        // is fully shown before its place is judged.
        for (int t = 0; t < 40; ++t)
            c->scene_ui.update(context(), c->camera.position, false, type);
        ASSERT_EQ(255, bar.box.alpha);
        float lit[4];
        screen(lamp - mm_vec3{0.25f, 0.25f, 0.0f}, lamp + mm_vec3{0.25f, 0.25f, 0.0f}, lit);
        const mm_vec3 b = bar.button_position(0);
        float button[4];
        // The button is taken as a square of 0.8 units that starts 0.1 above its position; the
        // lamp above is a square of 0.5 around its centre.
        screen({b.x - 0.4f, b.y + 0.1f, b.z}, {b.x + 0.4f, b.y + 0.9f, b.z}, button);
        // Two rectangles overlap only if their x ranges and their y ranges both do. The
        // comparisons are strict, so edges that just touch pass: a lamp ending at x = 2 is clear
        // of a button starting at 2.
        EXPECT_FALSE(lit[0] < button[1] && button[0] < lit[1] && lit[2] < button[3] && button[2] < lit[3])
            << "lamp " << lit[0] << ".." << lit[1] << " x " << lit[2] << ".." << lit[3] << ", button " << button[0]
            << ".." << button[1] << " x " << button[2] << ".." << button[3];
    }
    leave();
}

// The arrows exist from set-up on, but their bar stays suppressed until the end of the first
// machinery talk lifts it and starts the wait for the cargo.
TEST_F(c_application_state_game_ch5_machinery_test, the_crane_arrows_are_tobels_held_buttons_offered_when_the_stage_begins)
{
    stage* c = enter_stage();
    c_scene_ui_element* control = c->points[ch5::POI_CRANE_CONTROL]->element;
    c_scene_ui_element_button_bar& bar = bar_of(control);
    EXPECT_TRUE(bar.is_suppressed);
    const int order[] = {c_scene_crane::CONTROL_MOVE_LEFT, c_scene_crane::CONTROL_RAISE, c_scene_crane::CONTROL_LOWER,
                         c_scene_crane::CONTROL_MOVE_RIGHT};
    int i = 0;
    for (auto* n = bar.buttons.head(); n; n = n->next, ++i) {
        auto* arrow = static_cast<c_scene_ui_button_crane_control*>(n->payload);
        // Stops the test before a fifth button could index past the four expected controls; the
        // count after the loop catches too few.
        ASSERT_LT(i, 4);
        EXPECT_EQ(order[i], arrow->control);
        EXPECT_EQ(c->crane, arrow->crane);
        EXPECT_TRUE(arrow->is_hold);
        EXPECT_TRUE(arrow->is_bound);
        EXPECT_EQ(ch5::TOBEL_TYPE, arrow->character_type);
    }
    EXPECT_EQ(4, i);
    c->end_machinerydestruct1(context(), &app_data);
    EXPECT_FALSE(bar.is_suppressed);
    EXPECT_TRUE(c->awaiting_cargo_pick);
    EXPECT_TRUE(c->show_sabotage_objective);
    leave();
}

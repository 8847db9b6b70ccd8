/*
 * Checks a lift from call to arrival: how it speeds up and stops, what moves with the cabin, and
 * when path links and call buttons come and go. The tests first place the lift with set_floor,
 * which makes the links and buttons of a standing lift. Then call() takes them away and sets a
 * target, and repeated updates move the cabin until the target is cleared and the links and
 * buttons return for the new floor. Most checks compare heights with the reference node, the point
 * that is brought level with a floor. One test sends a character into the doorway to see that no
 * walker keeps a link that call() removed.
 */
#include "tests/game/world/machinery/c_scene_machinery_fixture.h"
#include "game/play/c_scene_ui_button_call_lift.h"
#include "engine/math/mm_geometry_local.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using c_scene_lift_test = c_scene_machinery_test;

// How many links lead from a to b.
int links_between(const c_scene_path_node* a, const c_scene_path_node* b)
{
    int n = 0;
    // Counting instead of stopping at the first match lets the tests notice a link made twice.
    // Only one direction is looked at, so callers ask both ways round.
    for (uint32_t i = 0; i < a->links.count(); ++i)
        n += a->links[i]->target == b ? 1 : 0;
    return n;
}

// The floors each call button of the marker sends the lift to, in order.
std::vector<int> button_floors(const c_scene_ui_element_multibox* marker, const c_scene_lift* lift)
{
    std::vector<int> floors;
    for (auto* n = marker->button_bar.buttons.head(); n; n = n->next) {
        // The cast gives null for any other kind of button. That fails the test but the loop goes
        // on, so the remaining floors are still listed.
        auto* button = dynamic_cast<c_scene_ui_button_call_lift*>(n->payload);
        EXPECT_NE(nullptr, button);
        if (!button)
            continue;
        EXPECT_EQ(lift, button->lift);
        floors.push_back(button->floor);
    }
    return floors;
}

} // namespace

// Follows one whole journey from floor 0 to floor 1, checking each update while the lift travels
// and the full state once it stands.
TEST_F(c_scene_lift_test, a_called_lift_speeds_up_to_its_steady_speed_and_stands_at_the_floor_linked_and_quiet)
{
    c_scene_lift* lift = build_lift({0, 10}, true);
    scene.audio.listener_position = {0, 5, 0};
    lift->set_floor(context(), &scene.paths, 0);
    c_scene_path_node* floor0 = lift->floors[0].node;
    c_scene_path_node* floor1 = lift->floors[1].node;
    // Floor 0 lies left of the cabin at x -1.5 and is served by node a. Floor 1 lies right at 1.5
    // and is served by node b, so this journey also changes the side people leave by.
    ASSERT_TRUE(lift->floors[0].uses_node_a);
    ASSERT_FALSE(lift->floors[1].uses_node_a);
    EXPECT_EQ(1, links_between(lift->cabin_node_a, floor0));
    // The cabin offers every floor but the one it stands at, and the marker of a floor without the
    // lift offers a call to that floor itself.
    EXPECT_EQ((std::vector<int>{1}), button_floors(lift->cabin_element, lift));
    EXPECT_EQ((std::vector<int>{1}), button_floors(lift->floors[1].element, lift));
    sound_log.take();

    lift->call(context(), 1, &scene.paths, &scene.audio);
    EXPECT_EQ(&lift->floors[1], lift->target);
    EXPECT_EQ(0, links_between(lift->cabin_node_a, floor0)) << "nobody walks in or out while it travels";
    EXPECT_EQ(0, links_between(floor0, lift->cabin_node_a));
    EXPECT_EQ(0u, lift->cabin_element->button_bar.buttons.count());
    EXPECT_EQ(0u, lift->floors[1].element->button_bar.buttons.count());
    EXPECT_FALSE(lift->ambient->muted);
    EXPECT_EQ(1, plays_of(sound_log.take(), "audio/elevator/jh_elevator_start.wav"));

    float peak = 0.0f;
    int steps = 0;
    // The step limit turns a lift that never arrives into a failed assertion below instead of an
    // endless loop.
    while (lift->target && steps < 2000) {
        // These values are read before the update, because the checks below compare one step with
        // the state it started from.
        const float v_before = lift->velocity;
        const float angle_before = lift->pulley_angle;
        const float cabin_before = lift->cabin->transform.position.y;
        const float distance = floor1->position.y - lift->reference_node->position.y;
        lift->update(context(), &scene.audio);
        const mm_vec3 ambient_centre = (lift->ambient->inner_min + lift->ambient->inner_max) * 0.5f;
        ++steps;
        // Arrival sets the velocity to 0, so the rules for a moving step no longer fit the last
        // update.
        if (!lift->target)
            break;
        const float v = lift->velocity;
        // This rule alone could never turn the lift round, as it keeps an upward velocity
        // positive, so it is only checked while the floor is at least a unit away.
        if (distance >= 1.0f) {
            // From rest this gives 0.0012, then 0.00234, and settles where the 5 percent loss
            // equals the push: 0.0012 / 0.05 = 0.024.
            ASSERT_NEAR(v_before * 0.95f + 0.0012f, v, 1e-6f) << "step " << steps;
        }
        // A pulley turns 3 radians for each unit the cabin moves, so 0.072 in a step at the steady
        // speed.
        ASSERT_NEAR(3.0f * v, lift->pulley_angle - angle_before, 1e-5f) << "step " << steps;
        ASSERT_NEAR(v, lift->cabin->transform.position.y - cabin_before, 1e-5f) << "step " << steps;
        // The loop is placed before the cabin moves and therefore trails it by one step.
        ASSERT_NEAR(cabin_before, ambient_centre.y, 1e-5f) << "the loop sits where the cabin was";
        peak = std::max(peak, v);
    }
    ASSERT_EQ(nullptr, lift->target) << "arrived within 2000 steps";
    // The first nine units take some 400 steps, far more than the speed needs to come within the
    // tolerance of 0.024.
    EXPECT_NEAR(0.024f, peak, 0.0005f);

    // Arrived: at the first turning point, a few hundredths past the floor.
    const float reference_y = lift->reference_node->position.y;
    // The lift stops where its velocity would change sign and is not snapped to the floor, so the
    // later checks use the height it really reached instead of 10.
    EXPECT_NEAR(10.0f, reference_y, 0.06f);
    EXPECT_EQ(0.0f, lift->velocity);
    EXPECT_EQ(1u, lift->current_floor);
    EXPECT_EQ(1, links_between(lift->cabin_node_b, floor1));
    EXPECT_EQ(1, links_between(floor1, lift->cabin_node_b));
    // Only the node on the floor's side may be linked, or people could walk out through the closed
    // side of the cabin.
    EXPECT_EQ(0, links_between(lift->cabin_node_a, floor1));
    EXPECT_EQ((std::vector<int>{0}), button_floors(lift->cabin_element, lift));
    EXPECT_EQ((std::vector<int>{0}), button_floors(lift->floors[0].element, lift));
    EXPECT_EQ(0u, lift->floors[1].element->button_bar.buttons.count());
    EXPECT_TRUE(lift->ambient->muted);
    EXPECT_EQ(1, plays_of(sound_log.take(), "audio/elevator/jh_elevator_end.wav"));

    // Everything carried moved with the cabin, the counterweight against it
    // (each summed its own steps, hence the tolerance).
    EXPECT_NEAR(reference_y, lift->cabin->transform.position.y, 1e-4f);
    EXPECT_NEAR(reference_y, lift->cabin->centre.y, 1e-4f);
    EXPECT_NEAR(2.5f + reference_y, lift->cabin_pulley->centre.y, 1e-4f);
    // Starting at 10, the counterweight sinks as far as the cabin rises and ends near 0. Its
    // pulley goes from 11 to about 1.
    EXPECT_NEAR(10.0f - reference_y, lift->counterweight->centre.y, 1e-4f);
    EXPECT_NEAR(11.0f - reference_y, lift->counterweight_pulley->centre.y, 1e-4f);
    // The top pulley turns but stays at its height, as the cables hang from it.
    EXPECT_NEAR(12.0f, lift->top_pulley->transform.position.y, 1e-4f);
    EXPECT_NEAR(reference_y, lift->cabin_node_a->position.y, 1e-4f);
    EXPECT_NEAR(reference_y + 0.5f, lift->cabin_element->transform.position.y, 1e-4f);
    EXPECT_NEAR(reference_y + 0.5f, lift->light->camera.position.y, 1e-4f);
    const mm_mat3 turned = mm_mat3_rotation_z(lift->pulley_angle);
    // After ten units the angle is near 30 radians, several full turns, so the matrices are
    // compared instead of angles. The sign of this entry flips for the counterweight's pulley,
    // which turns the other way.
    EXPECT_NEAR(turned.rows[0].y, lift->cabin_pulley->transform.rotation.rows[0].y, 1e-4f);
    EXPECT_NEAR(-turned.rows[0].y, lift->counterweight_pulley->transform.rotation.rows[0].y, 1e-4f);
    EXPECT_NEAR(3.0f * reference_y, lift->pulley_angle, 1e-3f);

    // Cable 0 hangs from the top pulley to the cabin pulley's left, cable 3 to
    // the counterweight pulley's right, each 0.05 wide and 0.1 in front.
    mm_vertex_array& cables = lift->cables.buffer->vertices;
    EXPECT_EQ(117u, cables.format().mask());
    const mm_vec3 c0 = mm_vertex_get_vec3(cables, 0, MM_ATTRIBUTE_POSITION);
    const mm_vec3 c2 = mm_vertex_get_vec3(cables, 2, MM_ATTRIBUTE_POSITION);
    // Each cable has four vertices, so cable 3 owns 12 to 15.
    const mm_vec3 c13 = mm_vertex_get_vec3(cables, 13, MM_ATTRIBUTE_POSITION);
    const mm_vec3 c14 = mm_vertex_get_vec3(cables, 14, MM_ATTRIBUTE_POSITION);
    // A cable's middle is 0.43 from its pulley's centre and its edges are 0.025 to either side:
    // -0.43 - 0.025 = -0.455 here, and 2 + 0.43 + 0.025 = 2.455 at the counterweight.
    EXPECT_NEAR(-0.455f, c0.x, 1e-4f);
    EXPECT_NEAR(12.0f, c0.y, 1e-4f);
    EXPECT_NEAR(0.1f, c0.z, 1e-4f);
    EXPECT_NEAR(-0.405f, c2.x, 1e-4f);
    EXPECT_NEAR(2.5f + reference_y, c2.y, 1e-4f);
    EXPECT_NEAR(2.455f, c13.x, 1e-4f);
    EXPECT_NEAR(11.0f - reference_y, c14.y, 1e-4f);
    const mm_vec3 normal = mm_vertex_get_vec3(cables, 9, MM_ATTRIBUTE_NORMAL);
    EXPECT_EQ(-1.0f, normal.z);
    EXPECT_EQ(-1.0f, mm_vertex_get_vec3(cables, 9, MM_ATTRIBUTE_TANGENT).x);
    EXPECT_EQ(-1.0f, mm_vertex_get_vec3(cables, 9, MM_ATTRIBUTE_BITANGENT).y);
    float uv[2];
    memcpy(uv, mm_vertex_attribute(cables, 6, MM_ATTRIBUTE_COORD0), sizeof uv);
    EXPECT_FLOAT_EQ(1.0f, uv[0]);
    // The coordinate is the lower end's height minus the top pulley's, sign included. The cabin
    // pulley ends near 12.5 in this setup, above the top pulley at 12, which gives about 0.5.
    EXPECT_NEAR(2.5f + reference_y - 12.0f, uv[1], 1e-4f);
}

// Each case makes a first call, some updates and a second call, then looks at what was accepted
// and which sounds were played.
TEST_F(c_scene_lift_test, calls_to_the_current_floor_arrive_at_once_and_refused_calls_change_nothing)
{
    const struct {
        const char* name;
        uint32_t first_call; // from standing at floor 0
        int steps;
        // 99 is past the last floor, so in the first two cases the second call is one more refused
        // call and must leave the result of the first alone.
        uint32_t second_call;
        uint32_t target_floor;
        bool travelling;
        // A call to the current floor counts as a full journey with both sounds, while a refused
        // one is silent.
        int starts;
        int ends;
    } cases[] = {
        {"the current floor arrives on the first update", 0, 1, 99, 0, false, 1, 1},
        {"a floor past the last is refused", 2, 1, 99, 0, false, 0, 0},
        {"a second call while travelling is ignored", 1, 5, 0, 1, true, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case needs a lift at rest with no earlier links, so the scene is emptied and the
        // sounds are loaded again before building.
        scene.clear(context());
        scene.audio.load_sounds(context());
        scene.audio.listener_position = {0, 0, 0};
        c_scene_lift* lift = build_lift({0, 10});
        lift->set_floor(context(), &scene.paths, 0);
        sound_log.take();
        const float start_y = lift->cabin->transform.position.y;

        lift->call(context(), c.first_call, &scene.paths, &scene.audio);
        for (int s = 0; s < c.steps; ++s)
            lift->update(context(), &scene.audio);
        lift->call(context(), c.second_call, &scene.paths, &scene.audio);

        EXPECT_EQ(c.target_floor, lift->target_floor);
        EXPECT_EQ(c.travelling, lift->target != nullptr);
        const std::vector<std::string> calls = sound_log.take();
        EXPECT_EQ(c.starts, plays_of(calls, "audio/elevator/jh_elevator_start.wav"));
        EXPECT_EQ(c.ends, plays_of(calls, "audio/elevator/jh_elevator_end.wav"));
        if (!c.travelling) {
            EXPECT_FLOAT_EQ(start_y, lift->cabin->transform.position.y);
            // Exactly one link shows that arriving at the same floor restored what the call took
            // away and did not add a second one.
            EXPECT_EQ(1, links_between(lift->cabin_node_a, lift->floors[0].node));
            EXPECT_EQ((std::vector<int>{1}), button_floors(lift->cabin_element, lift));
            EXPECT_EQ(0.0f, lift->pulley_angle);
        }
    }
}

// The cases share one lift and run in order, so each placing must also undo the links and buttons
// of the one before.
TEST_F(c_scene_lift_test, set_floor_places_the_lift_at_once_and_clamps_to_the_last_floor)
{
    c_scene_lift* lift = build_lift({0, 10, 4}, true);
    lift->set_floor(context(), &scene.paths, 0);
    const struct {
        uint32_t floor;
        uint32_t placed;
        float y;
        // A pointer to member names the cabin node that must be linked, since the lift's own nodes
        // differ by side: floors 0 and 2 are on the left, floor 1 on the right.
        c_scene_path_node* c_scene_lift::*serving;
    } cases[] = {
        {1, 1, 10.0f, &c_scene_lift::cabin_node_b},
        {7, 2, 4.0f, &c_scene_lift::cabin_node_a}, // past the last floor
        {0, 0, 0.0f, &c_scene_lift::cabin_node_a},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "floor " << c.floor);
        lift->set_floor(context(), &scene.paths, c.floor);
        EXPECT_EQ(c.placed, lift->current_floor);
        EXPECT_EQ(nullptr, lift->target);
        EXPECT_FLOAT_EQ(c.y, lift->reference_node->position.y);
        EXPECT_FLOAT_EQ(c.y, lift->cabin->centre.y);
        EXPECT_FLOAT_EQ(2.5f + c.y, lift->cabin_pulley->centre.y);
        // For floor heights 10, 4 and 0 the counterweight must be at 0, 6 and 10, however the lift
        // got there.
        EXPECT_FLOAT_EQ(10.0f - c.y, lift->counterweight->centre.y);
        EXPECT_FLOAT_EQ(11.0f - c.y, lift->counterweight_pulley->centre.y);
        EXPECT_FLOAT_EQ(c.y + 0.5f, lift->light->camera.position.y);
        EXPECT_FLOAT_EQ(1.0f, lift->cabin_pulley->transform.rotation.rows[0].x) << "the pulleys do not turn";
        EXPECT_EQ(0.0f, lift->pulley_angle);
        for (uint32_t f = 0; f < 3; ++f) {
            const int expected = f == c.placed ? 1 : 0;
            EXPECT_EQ(expected, links_between(lift->*c.serving, lift->floors[f].node)) << "floor " << f;
            EXPECT_EQ(expected, links_between(lift->floors[f].node, lift->*c.serving)) << "floor " << f;
            EXPECT_EQ(f == c.placed ? 0u : 1u, lift->floors[f].element->button_bar.buttons.count()) << "floor " << f;
        }
        // Three floors less the one the lift stands at.
        EXPECT_EQ(2u, lift->cabin_element->button_bar.buttons.count());
    }
}

// With no floors there is nothing to clamp to or to index, so placing, calling and updating must
// all leave the lift as built, with current_floor at 0 although no such floor exists.
TEST_F(c_scene_lift_test, a_lift_without_floors_ignores_calls_and_placing)
{
    c_scene_lift* lift = build_lift({});
    lift->set_floor(context(), &scene.paths, 0);
    lift->call(context(), 0, &scene.paths, &scene.audio);
    lift->update(context(), &scene.audio);
    EXPECT_EQ(nullptr, lift->target);
    EXPECT_EQ(0u, lift->current_floor);
    EXPECT_FLOAT_EQ(0.0f, lift->cabin->transform.position.y);
    EXPECT_EQ(0u, lift->cabin_element->button_bar.buttons.count());
    EXPECT_EQ(0, plays_of(sound_log.take(), "audio/elevator/jh_elevator_end.wav"));
}

// Taking the doorway links away could leave a character holding a pointer to a removed link, so
// call() has to put anyone on such a link back on its node.
TEST_F(c_scene_lift_test, a_character_stepping_onto_the_cabin_as_the_lift_leaves_is_put_back_and_plans_again)
{
    c_scene_lift* lift = build_lift({0, 10});
    lift->set_floor(context(), &scene.paths, 0);
    c_scene_path_node* floor0 = lift->floors[0].node;
    // A walkway to floor 0 from the left.
    c_scene_path_node* walkway = scene.paths.add_node(-6, 0, 0);
    scene.paths.link_nodes(walkway, floor0);
    c_scene_character_object* visitor = scene.characters.create(walkway);
    ASSERT_NE(nullptr, visitor);
    // The goal is inside the cabin, so the way leads over floor 0 and then along the link to node
    // a.
    visitor->walk_to(lift->reference_node->position);
    int steps = 0;
    auto on_cabin_link = [&] {
        const c_scene_path_link* link = visitor->walker.link;
        // A fraction above 0 means the visitor has already left floor 0 and is partway along the
        // link, the moment the test needs.
        return visitor->walker.node == floor0 && link && link->target == lift->cabin_node_a && visitor->walker.fraction > 0;
    };
    while (!on_cabin_link() && steps++ < 2000)
        visitor->update_motion(context(), &scene.audio);
    ASSERT_TRUE(on_cabin_link()) << "the visitor reached the cabin's doorway";

    lift->call(context(), 1, &scene.paths, &scene.audio);
    EXPECT_EQ(nullptr, visitor->walker.link) << "put back on its node";
    EXPECT_EQ(floor0, visitor->walker.node);
    // Walking on, and the lift travelling, touch nothing freed (ASan).
    for (int s = 0; s < 300; ++s) {
        // 300 updates carry the lift about 6.7 of its 10 units, so it is still travelling when the
        // loop ends and no doorway link has come back that the visitor could use.
        lift->update(context(), &scene.audio);
        visitor->update_motion(context(), &scene.audio);
        if (const c_scene_path_link* link = visitor->walker.link) {
            const mm_array<c_scene_path_link*>& links = visitor->walker.node->links;
            bool listed = false;
            for (uint32_t i = 0; i < links.count(); ++i)
                listed = listed || links[i] == link;
            // The link being walked must be one its node still lists, compared by pointer, which
            // would catch a stale link even if its memory still looked valid.
            ASSERT_TRUE(listed) << "step " << s;
        }
        for (uint32_t i = 0; i < visitor->route_plan.count(); ++i)
            ASSERT_NE(lift->cabin_node_a, visitor->route_plan[i]->opposite->target) << "step " << s;
    }
    EXPECT_NE(lift->cabin_node_a, visitor->walker.node);
}

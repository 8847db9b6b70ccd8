// The hotel lift boarded as players board it: each member clicked into the
// cabin at a spot of its floor that is none of its three places, in any
// order, up to its walls; then the floor-3 button. Nobody walks out, and
// the lift leaves with all three aboard.
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include "game/chapters/ch3/c_application_state_game_ch3.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/c_scene_path_link.h"
#include "game/world/c_scene_path_node.h"
#include "game/world/lights/c_scene_light.h"
#include "game/world/machinery/c_scene_lift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

typedef c_application_state_game_ch3 ch3;

const int32_t LEVEL = 3;
// Clicks aim at the plane the game picks on, one unit above the feet.
const float PLAY_PLANE_Z = 1.0f;
const float CLICK_FEET_RAISE = 1.0f;
// The cabin's floor reaches 0.9 either side of its middle, to its walls.
const float CABIN_WALL = 0.9f;
// Every pair at least this far apart; riders stand on the cabin's floor.
const float APART = 0.6f;
const float ON_FLOOR = 0.05f;
// A boarder stops and stays this long before the next is played.
const int STOP_TICKS = 1500;
const int SETTLE_TICKS = 120;
// The title card is over and input reaches the game from here.
const int INPUT_TICKS = 250;
const int TRIP_TICKS = 3000;

} // namespace

class c_application_state_game_ch3_lift : public c_chapter_driver_test {
protected:
    ch3* chapter = nullptr;

    // The intro talk, walked into as the chapter starts: it brings the
    // floor-3 button.
    bool play_intro()
    {
        const mm_vec3 intro = chapter->get_position(mm_string("trigger_intro"));
        int x = 0;
        int y = 0;
        tick(INPUT_TICKS);
        if (!select("brask") || !pixel_of({intro.x + 1.0f, intro.y + CLICK_FEET_RAISE, PLAY_PLANE_Z}, &x, &y))
            return false;
        click(x, y);
        return wait_for([this] { return state->dialogue_active; }, WALK_TICKS, "the intro") && finish_dialogue();
    }

    // Left clicks on the cabin's floor offset from its middle until the
    // named member walks; then steps until he stands.
    bool board(const char* name, float offset)
    {
        if (!select(name))
            return false;
        c_scene_character_object* c = state->current_character;
        const mm_vec3 middle = chapter->lift->reference_node->position;
        int x = 0;
        int y = 0;
        if (!pixel_of({middle.x + offset, middle.y + CLICK_FEET_RAISE, PLAY_PLANE_Z}, &x, &y))
            return false;
        click(x, y);
        if (!c->moving) {
            ADD_FAILURE() << "the click at " << x << ", " << y << " gave " << name << " no walk";
            return false;
        }
        return wait_for([c] { return !c->moving && c->action == 0; }, STOP_TICKS, name);
    }

    std::vector<std::string> crowded_pairs() const
    {
        std::vector<std::string> crowded;
        for (auto* a = state->party.head(); a; a = a->next)
            for (auto* b = a->next; b; b = b->next) {
                const mm_vec3 d = a->payload->position - b->payload->position;
                if (std::sqrt(mm_vec3_dot(d, d)) < APART)
                    crowded.push_back(std::string(a->payload->name.data()) + "-" + b->payload->name.data());
            }
        return crowded;
    }

    // Every member standing on the cabin's floor, between its walls.
    std::vector<std::string> outside_cabin() const
    {
        std::vector<std::string> outside;
        const mm_vec3 middle = chapter->lift->reference_node->position;
        for (auto* n = state->party.head(); n; n = n->next) {
            const mm_vec3& at = n->payload->position;
            if (std::fabs(at.x - middle.x) > CABIN_WALL || std::fabs(at.y - middle.y) > ON_FLOOR)
                outside.push_back(std::string(n->payload->name.data()) + " at " + std::to_string(at.x - middle.x) +
                                  ", " + std::to_string(at.y - middle.y));
        }
        return outside;
    }
};

TEST_F(c_application_state_game_ch3_lift, three_clicked_into_the_cabin_anywhere_ride_to_floor_3)
{
    // Who boards first, second and third, and where on the floor each
    // click lands (from the cabin's middle; its walls stand at 0.9, its
    // places at -0.75, 0 and 0.75).
    const struct {
        const char* order[3];
        float offsets[3];
    } rows[] = {
        {{"brask", "lirenne", "tobel"}, {-0.85f, -0.3f, 0.2f}},
        {{"brask", "lirenne", "tobel"}, {0.85f, 0.4f, -0.1f}},
        {{"tobel", "lirenne", "brask"}, {0.1f, 0.1f, 0.1f}},
        {{"lirenne", "tobel", "brask"}, {-0.5f, 0.5f, -0.88f}},
        {{"tobel", "brask", "lirenne"}, {0.88f, 0.88f, -0.88f}},
        {{"brask", "tobel", "lirenne"}, {-0.2f, 0.3f, 0.6f}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.order[0]) + " " + std::to_string(row.offsets[0]) + ", " + row.order[1] + " " +
                     std::to_string(row.offsets[1]) + ", " + row.order[2] + " " + std::to_string(row.offsets[2]));
        chapter = new ch3;
        enter_at(chapter, LEVEL, 0);
        ASSERT_TRUE(play_intro());
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(board(row.order[i], row.offsets[i]));
        tick(SETTLE_TICKS);
        EXPECT_EQ(std::vector<std::string>{}, outside_cabin());
        EXPECT_EQ(std::vector<std::string>{}, crowded_pairs());

        ASSERT_TRUE(press_first(chapter->points[ch3::P_LIFT_BASE]->element));
        ASSERT_TRUE(wait_for([this] { return chapter->lift->target != nullptr; }, 10, "the lift to leave"));
        ASSERT_TRUE(wait_for([this] { return state->dialogue_active; }, TRIP_TICKS, "the lift to stop at 2"));
        EXPECT_EQ(state->dialogue, chapter->dialogues[ch3::D_DIALOGUE2]);
        EXPECT_EQ(std::vector<std::string>{}, outside_cabin()) << "all three rode";
        EXPECT_EQ(std::vector<std::string>{}, crowded_pairs());
        leave();
    }
}

// A click on the standing cabin as drawn, anywhere across its front from
// wall to wall and from its floor up to its buttons, orders a walk into it,
// whether the member stands on the ground or on the street above; the
// stairs drawn behind its upper west half do not take the click. One walk
// of the clicks is carried out: the member boards.
TEST_F(c_application_state_game_ch3_lift, a_click_anywhere_on_the_drawn_cabin_boards_it)
{
    // The cabin's front face, 0.9 toward the camera.
    const float FRONT_Z = -0.9f;
    // From where (from the cabin's middle: the ground west of it, the
    // street above), clicked at which heights of its front (seen from the
    // ground the lift point's button covers its top middle, seen from the
    // street its buttons cover its lower half).
    const struct {
        mm_vec3 start;
        std::vector<float> heights;
    } rows[] = {
        {{-4.0f, 0.0f, 0.0f}, {0.1f, 1.3f, 1.7f}},
        {{2.0f, 6.0f, 0.0f}, {1.3f, 2.0f}},
    };
    chapter = new ch3;
    enter_at(chapter, LEVEL, 0);
    ASSERT_TRUE(play_intro());
    ASSERT_TRUE(select("brask"));
    c_scene_character_object* c = state->current_character;
    const mm_vec3 middle = chapter->lift->reference_node->position;
    for (const auto& row : rows) {
        ASSERT_TRUE(walk_to_point(middle + row.start, "the start"));
        ASSERT_TRUE(wait_for([c] { return !c->moving; }, STOP_TICKS, "a stop"));
        for (float across : {-0.85f, -0.6f, -0.35f, -0.1f, 0.15f, 0.4f, 0.65f, 0.85f})
            for (float up : row.heights) {
                int x = 0;
                int y = 0;
                ASSERT_TRUE(pixel_of({middle.x + across, middle.y + up, middle.z + FRONT_Z}, &x, &y));
                click(x, y);
                EXPECT_TRUE(c->action != 0 && std::fabs(c->goal.x - middle.x) <= CABIN_WALL &&
                            std::fabs(c->goal.y - middle.y) <= ON_FLOOR)
                    << "from " << row.start.x << ", clicked at " << across << ", " << up << " the walk goes to "
                    << c->goal.x << ", " << c->goal.y << ", " << c->goal.z;
                c->cancel_action();
            }
    }
    // The click on the cabin's upper west corner, over the stairs behind it, walked.
    int x = 0;
    int y = 0;
    ASSERT_TRUE(pixel_of({middle.x - 0.85f, middle.y + 2.0f, middle.z + FRONT_Z}, &x, &y));
    click(x, y);
    ASSERT_TRUE(wait_for([c] { return !c->moving && c->action == 0; }, STOP_TICKS, "the boarding"));
    EXPECT_TRUE(std::fabs(c->position.x - middle.x) <= CABIN_WALL && std::fabs(c->position.y - middle.y) <= ON_FLOOR)
        << "stands at " << c->position.x << ", " << c->position.y << ", " << c->position.z;
}

// A rider on each of the standing cabin's three places is seen: no walk of
// the level other than the lift's own passes between him and the camera
// (which looks along +z), and a lamp lights him under the street's slab,
// whose moon shadow covers the shaft.
TEST_F(c_application_state_game_ch3_lift, a_rider_on_any_place_of_the_cabin_is_in_front_and_lit)
{
    // A figure's drawn extent about its feet, and the nearest half of a
    // lamp's range.
    const float HALF_WIDTH = 0.4f;
    const float HEIGHT = 1.9f;
    const float CHEST = 1.2f;
    const int SAMPLES = 64;
    chapter = new ch3;
    enter_at(chapter, LEVEL, 0);
    const c_scene_lift* lift = chapter->lift;
    ASSERT_NE(nullptr, lift);
    auto in_cabin = [lift](const c_scene_path_node* n) {
        return n == lift->cabin_node_a || n == lift->reference_node || n == lift->cabin_node_b;
    };
    for (const c_scene_path_node* place : {lift->cabin_node_a, lift->reference_node, lift->cabin_node_b}) {
        const mm_vec3 at = place->position;
        SCOPED_TRACE("the place at " + std::to_string(at.x));
        const c_scene& scene = state->scene;
        for (uint32_t i = 0; i < scene.paths.nodes.count(); ++i) {
            const c_scene_path_node* from = scene.paths.nodes[i];
            for (uint32_t k = 0; k < from->links.count(); ++k) {
                const c_scene_path_node* to = from->links[k]->target;
                if (!to || in_cabin(from) || in_cabin(to))
                    continue;
                for (int j = 0; j <= SAMPLES; ++j) {
                    const mm_vec3 p = from->position + (to->position - from->position) * (float(j) / SAMPLES);
                    const bool over = std::fabs(p.x - at.x) < HALF_WIDTH && p.y > at.y && p.y < at.y + HEIGHT;
                    EXPECT_FALSE(over && p.z < at.z) << "the walk " << from->name.data() << " - " << to->name.data()
                                                     << " passes in front at " << p.x << ", " << p.y << ", " << p.z;
                    if (over && p.z < at.z)
                        break;
                }
            }
        }
        bool lit = false;
        const mm_vec3 chest = {at.x, at.y + CHEST, at.z};
        for (auto* n = scene.lights.omnis.head(); n && !lit; n = n->next) {
            const c_scene_light_omni& lamp = *n->payload;
            const mm_vec3 d = lamp.position - chest;
            lit = chest.x >= lamp.bounds[0] && chest.x <= lamp.bounds[1] && chest.y >= lamp.bounds[2] &&
                  chest.y <= lamp.bounds[3] && std::sqrt(mm_vec3_dot(d, d)) < lamp.range * 0.5f;
        }
        EXPECT_TRUE(lit) << "no lamp near";
    }
}

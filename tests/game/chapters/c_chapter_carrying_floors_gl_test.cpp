// The floors that carry their riders, in every chapter: no walkway runs
// across a lift cabin's floor at any of its stops, so a walk into a cabin
// ends on the cabin's own nodes; a click on chapter 4's standing cabin, from
// either side, walking or running, makes the walker its rider, and the
// cabin carries him to the floor he sends it to.
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include "game/chapters/ch4/c_application_state_game_ch4.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/c_scene_path_link.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/machinery/c_scene_carrying_floor.h"
#include "game/world/machinery/c_scene_lift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using floor_shape = c_scene_carrying_floor;

// A link is looked at every this many units along it.
const float SAMPLE_STEP = 0.05f;
// Steps for a walk's braking to end and the party to settle.
const int SETTLE_TICKS = 120;
const int RIDE_TICKS = 1500;

class c_chapter_carrying_floors_test : public c_chapter_driver_test {
protected:
    void SetUp() override
    {
        c_chapter_driver_test::SetUp();
        if (!window)
            GTEST_SKIP() << "no GL context";
    }

    // Every link that crosses a cabin's floor (wall to wall, front to back)
    // at one of its stops without being the cabin's own, as "from - to at
    // stop n".
    std::vector<std::string> links_across_cabins() const
    {
        std::vector<std::string> across;
        const c_scene& scene = state->scene;
        for (auto* n = scene.machinery.lifts.head(); n; n = n->next) {
            const c_scene_lift* lift = n->payload;
            const c_scene_path_node* own[3] = {lift->cabin_node_a, lift->reference_node, lift->cabin_node_b};
            auto is_own = [&own](const c_scene_path_node* node) {
                return node == own[0] || node == own[1] || node == own[2];
            };
            const float low = std::fmin(lift->cabin_node_a->position.x, lift->cabin_node_b->position.x) -
                              floor_shape::CABIN_WALL;
            const float high = std::fmax(lift->cabin_node_a->position.x, lift->cabin_node_b->position.x) +
                               floor_shape::CABIN_WALL;
            const float depth = lift->reference_node->position.z;
            for (uint32_t f = 0; f < lift->floors.count(); ++f) {
                const float height = lift->floors[f].node->position.y;
                for (uint32_t i = 0; i < scene.paths.nodes.count(); ++i) {
                    const c_scene_path_node* node = scene.paths.nodes[i];
                    for (uint32_t j = 0; j < node->links.count(); ++j) {
                        const c_scene_path_link* link = node->links[j];
                        if (is_own(node) || is_own(link->target))
                            continue;
                        const mm_vec3 a = node->position;
                        const mm_vec3 d = link->target->position - a;
                        const int steps = std::max(1, int(d.length() / SAMPLE_STEP));
                        for (int k = 0; k <= steps; ++k) {
                            const mm_vec3 p = a + d * (float(k) / float(steps));
                            if (p.x > low && p.x < high && std::fabs(p.y - height) < 0.5f &&
                                std::fabs(p.z - depth) < floor_shape::CABIN_HALF_DEPTH) {
                                across.push_back(std::string(node->name.data()) + " (" + std::to_string(a.x) +
                                                 ") - " + link->target->name.data() + " (" +
                                                 std::to_string(link->target->position.x) + ") at stop " +
                                                 std::to_string(f));
                                break;
                            }
                        }
                    }
                }
            }
        }
        return across;
    }

    // Whether c stands on the lift's cabin: on its nodes, between its
    // walls.
    static bool rides(const c_scene_character_object* c, const c_scene_lift* lift)
    {
        auto own = [lift](const c_scene_path_node* node) {
            return node == lift->cabin_node_a || node == lift->reference_node || node == lift->cabin_node_b;
        };
        const bool on_nodes = own(c->walker.node) && (!c->walker.link || own(c->walker.link->target));
        return on_nodes && std::fabs(c->position.y - lift->reference_node->position.y) < 0.05f;
    }

    // The run toggle's event, as its button sends it.
    void set_running(bool run)
    {
        state->on_ui_event(context(), &app_data,
                           run ? c_application_state_game::EVENT_RUN : c_application_state_game::EVENT_WALK);
        tick();
    }
};

TEST_F(c_chapter_carrying_floors_test, no_walkway_crosses_a_lift_cabins_floor_at_any_stop)
{
    for (int32_t level = 1; level <= CHAPTER_COUNT; ++level) {
        SCOPED_TRACE("chapter " + std::to_string(level));
        enter_at(make_chapter(level), level, 0);
        tick();
        EXPECT_EQ(std::vector<std::string>{}, links_across_cabins());
    }
}

// Chapter 4 at the ticket search (checkpoint 4): Lirenne walks to one side of the
// standing cabin at the ground floor and is clicked in at a spot of it, as
// drawn; he stands on the cabin's floor, and its first button (floor 1)
// carries him up; the second brings him down for the next row.
TEST_F(c_chapter_carrying_floors_test, a_click_on_chapter_4s_standing_cabin_boards_it_and_it_carries_the_rider)
{
    using ch4 = c_application_state_game_ch4;
    ch4* chapter = new ch4;
    enter_at(chapter, 4, 4);
    ASSERT_TRUE(wait_for([this] { return state->title_ticks >= 250; }, 400, "the title card"));
    ASSERT_TRUE(select("lirenne"));
    c_scene_character_object* lirenne = state->current_character;
    c_scene_lift* lift = chapter->lift;
    ASSERT_NE(nullptr, lift);
    const struct {
        float from_x;
        float along; // from the cabin's middle
        bool run;
    } rows[] = {
        {46.0f, -0.75f, false}, {46.0f, 0.0f, true}, {46.0f, 0.75f, false},
        {54.0f, 0.75f, false},  {54.0f, 0.0f, true}, {54.0f, -0.75f, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("from x " + std::to_string(row.from_x) + ", at " + std::to_string(row.along) +
                     (row.run ? ", running" : ", walking"));
        set_running(false);
        ASSERT_TRUE(walk_to_point({row.from_x, 0.0f, 0.0f}, "the cabin's side"));
        ASSERT_TRUE(wait_for([lirenne] { return !lirenne->moving; }, WALK_TICKS, "a stop"));
        set_running(row.run);
        ASSERT_EQ(row.run, lirenne->run_selected);
        const mm_vec3 middle = lift->reference_node->position;
        int x = 0;
        int y = 0;
        ASSERT_TRUE(pixel_of({middle.x + row.along, middle.y + 1.0f, middle.z}, &x, &y));
        click(x, y);
        ASSERT_TRUE(wait_for([lirenne] { return !lirenne->moving && lirenne->action == 0; }, WALK_TICKS, "a stop"));
        tick(SETTLE_TICKS);
        EXPECT_TRUE(rides(lirenne, lift)) << lirenne->position.x << ", " << lirenne->position.z;
        ASSERT_TRUE(press_first(lift->cabin_element));
        ASSERT_TRUE(wait_for([lift] { return !lift->target && lift->current_floor == 1; }, RIDE_TICKS, "floor 1"));
        // Up with the cabin, which stops within its last step of the floor.
        EXPECT_TRUE(rides(lirenne, lift)) << lirenne->position.x << ", " << lirenne->position.y;
        EXPECT_NEAR(lift->floors[1].node->position.y, lirenne->position.y, 0.1f);
        // Down again: the rider presses floor 0, now the cabin's first.
        if (!rides(lirenne, lift))
            return;
        ASSERT_TRUE(press_first(lift->cabin_element));
        ASSERT_TRUE(wait_for([lift] { return !lift->target && lift->current_floor == 0; }, RIDE_TICKS, "floor 0"));
    }
}

} // namespace

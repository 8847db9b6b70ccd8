// The stage's platforms as a player boards them: a click anywhere on a
// platform's floor as drawn (its slab's top or front, or the ground a step
// above it) ends on that platform, from either side and from the floor
// below a raised one, the figure wholly on its floor; and whoever stands
// there weighs on it, so that a pair with one on each platform moves.
#include "game/chapters/ch6/c_application_state_game_ch6.h"

#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/c_scene_level_start.h"
#include "game/world/characters/c_scene_character_object.h"
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using ch6 = c_application_state_game_ch6;

const float SLAB_HALF_DEPTH = c_stage_lift::SLAB_HALF_DEPTH;
const float SLAB_THICKNESS = c_stage_lift::SLAB_THICKNESS;
// A figure's half width: standing this far inside an end, it is wholly on
// the floor.
const float FIGURE_HALF_WIDTH = 0.25f;
// Steps for a walk's braking to end and the party to settle.
const int SETTLE_TICKS = 120;

class c_application_state_game_ch6_platforms_test : public c_chapter_driver_test {
protected:
    void SetUp() override
    {
        c_chapter_driver_test::SetUp();
        if (!window)
            GTEST_SKIP() << "no GL context";
    }

    ch6* chapter() { return static_cast<ch6*>(state.get()); }

    enum surface { SLAB_TOP, SLAB_FRONT, GROUND_ABOVE };

    // One left click on platform k at x offset along its floor from its
    // middle, on the surface given; the walker comes to a stop. With
    // no_room, whether the click had him say there is no room for him.
    bool click_platform(int k, float offset, surface on, bool* no_room = nullptr)
    {
        const c_stage_lift* lift = chapter()->platform(k);
        const mm_vec3 a = lift->platform_node_1->position;
        const mm_vec3 b = lift->platform_node_2->position;
        const float x = 0.5f * (a.x + b.x) + offset;
        mm_vec3 point = {x, a.y, a.z};
        if (on == SLAB_FRONT)
            point = {x, a.y - 0.5f * SLAB_THICKNESS, a.z - SLAB_HALF_DEPTH};
        else if (on == GROUND_ABOVE)
            point = {x, a.y + 1.0f, 1.0f};
        int px = 0;
        int py = 0;
        if (!pixel_of(point, &px, &py))
            return false;
        c_scene_character_object* c = state->current_character;
        c->overhead_element->status.timer = 0;
        click(px, py);
        if (no_room)
            *no_room = c->overhead_element->status.timer > 0;
        if (!wait_for([c] { return !c->moving && c->action == 0; }, WALK_TICKS, "a stop"))
            return false;
        tick(SETTLE_TICKS);
        return true;
    }

    // Empty when c stands wholly on platform k's floor, else where he stands.
    std::string off_platform(const c_scene_character_object* c, int k)
    {
        const c_stage_lift* lift = chapter()->platform(k);
        const mm_vec3 a = lift->platform_node_1->position;
        const mm_vec3 b = lift->platform_node_2->position;
        const bool on = std::fabs(c->position.y - a.y) < 0.05f &&
                        c->position.x >= std::fmin(a.x, b.x) + FIGURE_HALF_WIDTH &&
                        c->position.x <= std::fmax(a.x, b.x) - FIGURE_HALF_WIDTH;
        return on ? "" : std::to_string(c->position.x) + ", " + std::to_string(c->position.y);
    }
};

// From the power switch on, both pairs stand still: platform 1 low, 2 high,
// 3 and 4 at the mezzanine. Lirenne walks to one side of a platform and is
// clicked onto it; Fennick stays on the stage.
TEST_F(c_application_state_game_ch6_platforms_test, a_click_anywhere_on_a_platforms_floor_ends_on_it_and_weighs_on_it)
{
    enter_at(new ch6, 6, 3);
    ASSERT_TRUE(wait_for([this] { return state->title_ticks >= 250; }, 400, "the title card"));
    ASSERT_TRUE(select("lirenne"));
    c_scene_character_object* lirenne = state->current_character;
    const struct {
        int platform;
        mm_vec3 from;
        float offset;
        surface on;
    } rows[] = {
        // Platform 1 on the stage, from the west and from the east.
        {1, {7.5f, 0.0f, 0.0f}, -0.9f, SLAB_TOP},
        {1, {7.5f, 0.0f, 0.0f}, 0.2f, SLAB_FRONT},
        {1, {7.5f, 0.0f, 0.0f}, 0.9f, GROUND_ABOVE},
        {1, {12.5f, 0.0f, 0.0f}, 0.9f, SLAB_FRONT},
        {1, {12.5f, 0.0f, 0.0f}, -0.3f, SLAB_TOP},
        {1, {12.5f, 0.0f, 0.0f}, -0.9f, GROUND_ABOVE},
        // Platform 2 raised: from the stage under it (up a ladder), then
        // from the mezzanine either side.
        {2, {17.0f, 0.0f, 0.0f}, 0.6f, SLAB_FRONT},
        {2, {12.2f, 0.0f, 0.0f}, -0.6f, SLAB_FRONT},
        {2, {15.8f, 4.0f, 0.0f}, -0.9f, SLAB_TOP},
        {2, {15.8f, 4.0f, 0.0f}, 0.5f, GROUND_ABOVE},
        {2, {12.2f, 4.0f, 0.0f}, 0.9f, SLAB_TOP},
        {2, {12.2f, 4.0f, 0.0f}, -0.5f, GROUND_ABOVE},
        // Platforms 3 and 4 at the mezzanine, either side of each; the
        // click at x 22.8 from the west is the one a seed once lost.
        {3, {17.2f, 4.0f, 0.0f}, 0.9f, SLAB_TOP},
        {3, {17.2f, 4.0f, 0.0f}, -0.4f, GROUND_ABOVE},
        {3, {20.8f, 4.0f, 0.0f}, -0.9f, SLAB_FRONT},
        {3, {20.8f, 4.0f, 0.0f}, 0.4f, GROUND_ABOVE},
        {4, {21.2f, 4.0f, 0.0f}, -0.2f, GROUND_ABOVE},
        {4, {21.2f, 4.0f, 0.0f}, 0.9f, SLAB_FRONT},
        {4, {24.8f, 4.0f, 0.0f}, -0.9f, SLAB_TOP},
        {4, {24.8f, 4.0f, 0.0f}, 0.3f, GROUND_ABOVE},
    };
    const char* const surfaces[] = {"the slab's top", "the slab's front", "the ground above"};
    for (const auto& row : rows) {
        SCOPED_TRACE("platform " + std::to_string(row.platform) + " from x " + std::to_string(row.from.x) + ", y " +
                     std::to_string(row.from.y) + ", at " + std::to_string(row.offset) + " on " + surfaces[row.on]);
        ASSERT_TRUE(walk_to_point(row.from, "the platform's side"));
        ASSERT_TRUE(wait_for([lirenne] { return !lirenne->moving; }, WALK_TICKS, "a stop"));
        ASSERT_TRUE(click_platform(row.platform, row.offset, row.on));
        EXPECT_EQ("", off_platform(lirenne, row.platform));
        EXPECT_FLOAT_EQ(ch6::CHARACTER_WEIGHT, chapter()->platform_weight(row.platform));
    }
}

// One on each platform of pair two, each clicked on where the seed clicked
// (Fennick at x 22.8 on platform 4, from the west): the pair moves.
TEST_F(c_application_state_game_ch6_platforms_test, one_clicked_onto_each_platform_of_a_pair_moves_it)
{
    enter_at(new ch6, 6, 3);
    ASSERT_TRUE(wait_for([this] { return state->title_ticks >= 250; }, 400, "the title card"));
    ch6* c = chapter();
    ASSERT_TRUE(select("lirenne"));
    ASSERT_TRUE(walk_to_point({17.2f, 4.0f, 0.0f}, "west of platform 3"));
    ASSERT_TRUE(click_platform(3, 0.2f, GROUND_ABOVE));
    ASSERT_TRUE(select("fennick"));
    ASSERT_TRUE(walk_to_point({21.0f, 4.0f, 0.0f}, "west of platform 4"));
    ASSERT_TRUE(click_platform(4, -0.2f, GROUND_ABOVE));
    EXPECT_EQ("", off_platform(c->lirenne, 3));
    EXPECT_EQ("", off_platform(c->fennick, 4));
    ASSERT_TRUE(press_first(c->points[ch6::LIFTER_BUTTON_3]->element));
    ASSERT_TRUE(c->pair_b.first.moving);
    ASSERT_TRUE(wait_for([c] { return !c->pair_b.first.moving && !c->pair_b.second.moving; }, 6000,
                         "pair two to stop"));
    EXPECT_EQ(1, c->platform(3)->at_upper);
    EXPECT_EQ(1, c->platform(4)->at_upper);
    // Both rode up on their floors.
    EXPECT_EQ("", off_platform(c->lirenne, 3));
    EXPECT_EQ("", off_platform(c->fennick, 4));
}

// Lirenne, clicked onto platform 1, presses its lift button: she walks off
// its end toward the button and presses it from the stage floor. Standing
// there she weighs on neither platform, so the empty pair is balanced and
// moves, and she stays on the stage.
TEST_F(c_application_state_game_ch6_platforms_test, one_who_walked_off_a_platform_neither_weighs_on_it_nor_rides_it)
{
    enter_at(new ch6, 6, 3);
    ASSERT_TRUE(wait_for([this] { return state->title_ticks >= 250; }, 400, "the title card"));
    ch6* c = chapter();
    ASSERT_TRUE(select("lirenne"));
    ASSERT_TRUE(walk_to_point({7.5f, 0.0f, 0.0f}, "west of platform 1"));
    ASSERT_TRUE(click_platform(1, -0.5f, SLAB_TOP));
    ASSERT_EQ("", off_platform(c->lirenne, 1));
    ASSERT_TRUE(press_first(c->points[ch6::LIFTER_BUTTON_1]->element));
    EXPECT_FLOAT_EQ(0.0f, c->platform_weight(1));
    EXPECT_TRUE(c->pair_a.first.moving) << "the pair did not move";
    ASSERT_TRUE(wait_for([c] { return !c->pair_a.first.moving && !c->pair_a.second.moving; }, 6000,
                         "pair one to stop"));
    EXPECT_NEAR(0.0f, c->lirenne->position.y, 0.05f) << c->lirenne->position.x;
    EXPECT_LE(c->lirenne->position.x, c->platform(1)->platform_node_1->position.x);
}

// A rider of a moving platform clicks the floor beyond its end, or the
// landing there: he walks to the end of it, and stands wholly on it when it
// stops. Each pair moves up and back: platform 1 up from the stage, then
// platform 2; platform 4 up from the mezzanine, then platform 3 down from
// the top, walking; then 1 and 4 again, running with every speed upgrade.
// The other of each pair carries Fennick, who presses the button from it.
TEST_F(c_application_state_game_ch6_platforms_test, a_rider_who_clicks_off_a_moving_platform_stands_wholly_on_it_at_the_stop)
{
    enter_at(new ch6, 6, 3);
    ASSERT_TRUE(wait_for([this] { return state->title_ticks >= 250; }, 400, "the title card"));
    ch6* c = chapter();
    const struct {
        int rider_platform;
        mm_vec3 rider_from;
        float rider_at;
        int other_platform;
        mm_vec3 other_from;
        float other_at; // within reach of the button
        ch6::point_id button;
        mm_vec3 beyond; // clicked while the pair moves
        bool running;   // clicks off running, with every speed upgrade
    } rows[] = {
        {1, {7.5f, 0.0f, 0.0f}, 0.5f, 2, {12.2f, 4.0f, 0.0f}, 0.0f, ch6::LIFTER_BUTTON_2, {7.0f, 0.0f, 0.0f}, false},
        {2, {12.2f, 0.0f, 0.0f}, -0.5f, 1, {11.8f, 4.0f, 0.0f}, 0.6f, ch6::LIFTER_BUTTON_2, {16.5f, 4.0f, 0.0f}, false},
        {4, {21.2f, 4.0f, 0.0f}, -0.5f, 3, {17.2f, 4.0f, 0.0f}, 0.0f, ch6::LIFTER_BUTTON_3, {26.0f, 4.0f, 0.0f}, false},
        {3, {17.2f, 8.0f, 0.0f}, 0.5f, 4, {21.2f, 8.0f, 0.0f}, 0.0f, ch6::LIFTER_BUTTON_4, {17.5f, 4.0f, 0.0f}, false},
        {1, {7.5f, 0.0f, 0.0f}, 0.5f, 2, {12.2f, 4.0f, 0.0f}, 0.0f, ch6::LIFTER_BUTTON_2, {7.0f, 0.0f, 0.0f}, true},
        {4, {21.2f, 4.0f, 0.0f}, -0.5f, 3, {17.2f, 4.0f, 0.0f}, 0.0f, ch6::LIFTER_BUTTON_3, {26.0f, 4.0f, 0.0f}, true},
    };
    auto at_pace = [this, c](bool running) {
        c->lirenne->speed_multiplier = running ? 1.5f : 1.0f;
        state->on_ui_event(context(), &app_data,
                           running ? c_application_state_game::EVENT_RUN : c_application_state_game::EVENT_WALK);
        tick();
        return c->lirenne->run_selected == running;
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("platform " + std::to_string(row.rider_platform) + (row.running ? ", running" : ", walking"));
        ASSERT_TRUE(select("lirenne"));
        ASSERT_TRUE(walk_to_point(row.rider_from, "the rider's side"));
        ASSERT_TRUE(click_platform(row.rider_platform, row.rider_at, SLAB_TOP));
        ASSERT_TRUE(select("fennick"));
        ASSERT_TRUE(walk_to_point(row.other_from, "the other's side"));
        ASSERT_TRUE(click_platform(row.other_platform, row.other_at, GROUND_ABOVE));
        ASSERT_TRUE(press_first(c->points[row.button]->element));
        c_stage_lift* rider_floor = c->platform(row.rider_platform);
        ASSERT_TRUE(rider_floor->moving) << "the pair did not move";
        ASSERT_TRUE(select("lirenne"));
        ASSERT_TRUE(at_pace(row.running));
        int x = 0;
        int y = 0;
        ASSERT_TRUE(pixel_of(row.beyond + mm_vec3{0.0f, 1.0f, 1.0f}, &x, &y));
        click(x, y);
        ASSERT_TRUE(wait_for([rider_floor] { return !rider_floor->moving; }, 6000, "the pair to stop"));
        c_scene_character_object* l = c->lirenne;
        ASSERT_TRUE(wait_for([l] { return !l->moving; }, WALK_TICKS, "the rider to stop"));
        tick(SETTLE_TICKS);
        EXPECT_EQ("", off_platform(l, row.rider_platform));
        ASSERT_TRUE(at_pace(false));
    }
}

// With Fennick standing in the middle of platform 1, Lirenne walks or runs
// onto it with none, each and every one of her speed upgrades, from either
// side, clicked at either end, just past each and on Fennick: she ends
// wholly on the floor a step from him, and both weigh on it. With Kovrin
// standing on it too, the platform is full: clicked onto it anywhere,
// she stops beside it on her own side and says so, and weighs on nothing.
TEST_F(c_application_state_game_ch6_platforms_test, one_clicked_onto_an_occupied_platform_ends_on_it_apart_from_its_riders_or_beside_it_when_full)
{
    app_data.save_data.upg_speed_2 = c_scene_level_start::UPGRADE_LEVEL_CAP;
    enter_at(new ch6, 6, 3);
    ASSERT_TRUE(wait_for([this] { return state->title_ticks >= 250; }, 400, "the title card"));
    ch6* c = chapter();
    ASSERT_TRUE(select("fennick"));
    ASSERT_TRUE(walk_to_point({7.5f, 0.0f, 0.0f}, "west of platform 1"));
    ASSERT_TRUE(click_platform(1, 0.0f, SLAB_TOP));
    ASSERT_EQ("", off_platform(c->fennick, 1));
    ASSERT_TRUE(select("lirenne"));
    c_scene_character_object* lirenne = state->current_character;
    // Each bought level adds a tenth to her speed: every one of them gives
    // 1.5.
    ASSERT_FLOAT_EQ(1.5f, lirenne->speed_multiplier);
    const float middle = 0.5f * (c->platform(1)->platform_node_1->position.x + c->platform(1)->platform_node_2->position.x);
    auto at_pace = [this, lirenne](int speed_level, bool running) {
        lirenne->speed_multiplier = 1.0f + 0.1f * float(speed_level);
        state->on_ui_event(context(), &app_data,
                           running ? c_application_state_game::EVENT_RUN : c_application_state_game::EVENT_WALK);
        tick();
        return lirenne->run_selected == running;
    };
    const float ON_RIDER = NAN;
    const struct {
        float from_x;
        float offset; // from the platform's middle
        int speed_level;
        bool running;
    } rows[] = {
        // Every upgrade, running: each end, just past each, on Fennick.
        {7.5f, -0.95f, 5, true}, {7.5f, 0.95f, 5, true}, {7.5f, -1.2f, 5, true}, {7.5f, 1.2f, 5, true},
        {7.5f, ON_RIDER, 5, true}, {12.5f, 0.95f, 5, true}, {12.5f, -0.95f, 5, true}, {12.5f, 1.2f, 5, true},
        {12.5f, -1.2f, 5, true}, {12.5f, ON_RIDER, 5, true},
        // None, walking and running.
        {7.5f, 0.95f, 0, false}, {12.5f, -1.2f, 0, false}, {7.5f, ON_RIDER, 0, false},
        {12.5f, 1.2f, 0, true}, {7.5f, -1.2f, 0, true},
        // Each level bought on the way, running and walking, from either
        // side: the far end, just past the near one.
        {7.5f, 0.95f, 1, true}, {12.5f, 1.2f, 1, false}, {12.5f, -0.95f, 2, true}, {7.5f, -1.2f, 2, false},
        {7.5f, 1.2f, 3, true}, {12.5f, ON_RIDER, 3, false}, {12.5f, -1.2f, 4, true}, {7.5f, 0.95f, 4, false},
        // Every upgrade, walking.
        {7.5f, -1.2f, 5, false}, {12.5f, -0.95f, 5, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("from x " + std::to_string(row.from_x) + " at " + std::to_string(row.offset) + ", speed level " +
                     std::to_string(row.speed_level) + (row.running ? ", running" : ", walking"));
        ASSERT_TRUE(at_pace(0, false));
        ASSERT_TRUE(walk_to_point({row.from_x, 0.0f, 0.0f}, "the platform's side"));
        ASSERT_TRUE(wait_for([lirenne] { return !lirenne->moving; }, WALK_TICKS, "a stop"));
        ASSERT_TRUE(at_pace(row.speed_level, row.running));
        const float offset = std::isnan(row.offset) ? c->fennick->position.x - middle : row.offset;
        ASSERT_TRUE(click_platform(1, offset, SLAB_TOP));
        EXPECT_EQ("", off_platform(lirenne, 1));
        EXPECT_EQ("", off_platform(c->fennick, 1));
        EXPECT_GE(std::fabs(lirenne->position.x - c->fennick->position.x), 0.6f);
        EXPECT_FLOAT_EQ(2.0f * ch6::CHARACTER_WEIGHT, c->platform_weight(1));
    }

    // Fennick at the west end's place and Kovrin east of the middle leave
    // no place a step from both.
    ASSERT_TRUE(at_pace(0, false));
    ASSERT_TRUE(walk_to_point({12.5f, 0.0f, 0.0f}, "east of platform 1"));
    ASSERT_TRUE(select("fennick"));
    ASSERT_TRUE(click_platform(1, -0.95f, SLAB_TOP));
    ASSERT_EQ("", off_platform(c->fennick, 1));
    c_scene_character_object* kovrin = state->scene.characters.find(mm_string("kovrin"), true);
    ASSERT_NE(nullptr, kovrin);
    state->place_character(kovrin, {middle + 0.3f, c->platform(1)->platform_node_1->position.y, 0.0f});
    ASSERT_EQ("", off_platform(kovrin, 1));
    ASSERT_TRUE(select("lirenne"));
    const float low = std::fmin(c->platform(1)->platform_node_1->position.x, c->platform(1)->platform_node_2->position.x);
    const float high = std::fmax(c->platform(1)->platform_node_1->position.x, c->platform(1)->platform_node_2->position.x);
    const struct {
        float from_x;
        float offset;
        int speed_level;
        bool running;
    } full[] = {
        {7.5f, -0.95f, 0, false}, {7.5f, 1.2f, 5, true}, {12.5f, 0.95f, 5, true}, {12.5f, -1.2f, 0, false},
        {12.5f, ON_RIDER, 5, true},
    };
    for (const auto& row : full) {
        SCOPED_TRACE("full, from x " + std::to_string(row.from_x) + " at " + std::to_string(row.offset) +
                     ", speed level " + std::to_string(row.speed_level) + (row.running ? ", running" : ", walking"));
        ASSERT_TRUE(at_pace(0, false));
        ASSERT_TRUE(walk_to_point({row.from_x, 0.0f, 0.0f}, "the platform's side"));
        ASSERT_TRUE(wait_for([lirenne] { return !lirenne->moving; }, WALK_TICKS, "a stop"));
        ASSERT_TRUE(at_pace(row.speed_level, row.running));
        const float offset = std::isnan(row.offset) ? kovrin->position.x - middle : row.offset;
        bool no_room = false;
        ASSERT_TRUE(click_platform(1, offset, SLAB_TOP, &no_room));
        EXPECT_TRUE(no_room) << "no word that there is no room";
        if (row.from_x < middle) {
            EXPECT_LE(lirenne->position.x, low - FIGURE_HALF_WIDTH) << "not beside it on her side";
        } else {
            EXPECT_GE(lirenne->position.x, high + FIGURE_HALF_WIDTH) << "not beside it on her side";
        }
        EXPECT_FLOAT_EQ(ch6::CHARACTER_WEIGHT, c->platform_weight(1));
        EXPECT_EQ("", off_platform(c->fennick, 1));
        EXPECT_EQ("", off_platform(kovrin, 1));
    }
}

} // namespace

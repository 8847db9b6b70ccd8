// Where the party stands: who gives way when two stand in one another and
// where he may go, and where a click on a taken spot or on a platform sends
// the walker.
#include "tests/game/states/game/c_application_state_game_step_fixture.h"

#include "game/states/game/c_party_standing.h"
#include "game/world/doors/c_scene_door_object.h"
#include "game/world/machinery/c_scene_lift.h"
#include "engine/math/mm_transform.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

class c_application_state_game_party_standing : public c_game_step_test {
protected:
    void stand_at(c_scene_character_object* c, float x) { game.place_character(c, {x, 0.0f, 0.0f}); }

    void stand_on_node(c_scene_character_object* c, uint32_t node)
    {
        c->walker.node = game.scene.paths.nodes[node];
        c->walker.link = nullptr;
        c->walker.fraction = 0.0f;
        c->position = c->walker.node->position;
    }

    // c stands along the link from node a to node b at fraction of it.
    void stand_on_link(c_scene_character_object* c, c_scene_path_node* a, c_scene_path_node* b, float fraction)
    {
        c_scene_path_link* along = nullptr;
        for (uint32_t i = 0; i < a->links.count(); ++i)
            if (a->links[i]->target == b)
                along = a->links[i];
        ASSERT_NE(nullptr, along);
        c->cancel_action();
        c->speed = 0.0f;
        c->walker.node = a;
        c->walker.link = along;
        c->walker.fraction = fraction;
        c->position = a->position + (b->position - a->position) * fraction;
    }

    // Stairs from node 6 (x 12) up to a landing at (16, 3).
    c_scene_path_node* add_stairs()
    {
        c_scene_path_node* landing = game.scene.paths.add_node(16.0f, 3.0f, 0.0f);
        link(game.scene.paths.nodes[6], landing);
        return landing;
    }

    // An open door at x between the nodes either side of it.
    void open_door_at(float x)
    {
        c_scene_door_object* door = game.scene.doors.add_door(&unit.context, "door", "doors/leaf.mmm", x, 0.0f, 0.0f);
        door->path_node_0 = game.scene.paths.nodes[uint32_t(x / 2.0f)];
        door->path_node_1 = game.scene.paths.nodes[uint32_t(x / 2.0f) + 1];
        door->attach_to_path_links();
        door->is_open = true;
    }

    // The x a character walks to, or a note that he stays.
    static std::string walk_of(const c_scene_character_object* c)
    {
        return c->moving ? std::to_string(c->action_target.x) : "stays";
    }
};

// Whether Brask may stand at a spot, and why not, on a walk's terms, in one
// small level: Lirenne at rest at x 0, Tobel walking to 6, a shut door at
// 9 and an open one at 11, the guard at 20 looking west (6 ahead), a
// platform from 24 to 26 and a lift cabin with its side nodes at 31 and
// 32.4 (its walls 0.15 past them).
TEST_F(c_application_state_game_party_standing, a_spot_is_refused_for_the_first_reason_that_holds)
{
    open_door_at(9.0f);
    game.scene.doors.doors[0]->is_open = false;
    open_door_at(11.0f);
    stand_at(lirenne, 0.0f);
    tobel->walk_to({6.0f, 0.0f, 0.0f});
    ASSERT_TRUE(tobel->moving);
    stand_at(guard, 20.0f);
    guard->walker.facing = false;
    *game.platforms.add() = {game.scene.paths.nodes[12], game.scene.paths.nodes[13], 1.0f, 0.2f};
    c_scene_path_node* before = game.scene.paths.nodes[NODES - 1];
    c_scene_path_node* cabin_nodes[3] = {};
    for (int i = 0; i < 3; ++i) {
        cabin_nodes[i] = game.scene.paths.add_node(31.0f + 0.7f * float(i), 0.0f, 0.0f);
        link(before, cabin_nodes[i]);
        before = cabin_nodes[i];
    }
    c_scene_lift* lift = game.scene.machinery.add_lift();
    lift->cabin_node_a = cabin_nodes[0];
    lift->reference_node = cabin_nodes[1];
    lift->cabin_node_b = cabin_nodes[2];
    const c_scene_carrying_floor platform = c_scene_carrying_floor::of_platform(&game.platforms[0]);
    const c_scene_carrying_floor cabin = c_scene_carrying_floor::of_cabin(lift);

    const mm_vec3 west_of_door = {10.0f, 0.0f, 0.0f};
    const mm_vec3 east_of_door = {12.5f, 0.0f, 0.0f};
    struct stand_case {
        const char* name;
        float x;
        const mm_vec3* from;
        const c_scene_carrying_floor* floor;
        float clear_by;
        bool mind_guards;
        c_party_standing_refusal refusal;
    };
    const stand_case cases[] = {
        {"a free spot", 12.5f, nullptr, nullptr, 0.0f, true, C_PARTY_STANDING_FREE},
        {"a step from where Lirenne rests", 0.5f, nullptr, nullptr, 0.0f, false, C_PARTY_STANDING_INSIDE_SOMEONE},
        {"where Tobel walks to", 6.3f, nullptr, nullptr, 0.0f, false, C_PARTY_STANDING_INSIDE_SOMEONE},
        {"in the shut door's leaf", 9.2f, nullptr, nullptr, 0.0f, false, C_PARTY_STANDING_IN_LEAF},
        {"past the open door", 12.0f, &west_of_door, nullptr, 0.0f, false, C_PARTY_STANDING_PAST_DOOR},
        {"on this side of it", 12.0f, &east_of_door, nullptr, 0.0f, false, C_PARTY_STANDING_FREE},
        {"in the guard's sight", 16.0f, nullptr, nullptr, 0.0f, true, C_PARTY_STANDING_IN_GUARD_SIGHT},
        {"there, guards not minded", 16.0f, nullptr, nullptr, 0.0f, false, C_PARTY_STANDING_FREE},
        {"on the platform", 25.0f, nullptr, nullptr, 0.0f, false, C_PARTY_STANDING_ON_CARRYING_FLOOR},
        {"just past its drawn end", 26.25f, nullptr, nullptr, 0.0f, false, C_PARTY_STANDING_ON_CARRYING_FLOOR},
        {"clear of it, though not by a slide", 26.5f, nullptr, nullptr, 0.3f, false,
         C_PARTY_STANDING_ON_CARRYING_FLOOR},
        {"clear of it", 26.5f, nullptr, nullptr, 0.0f, false, C_PARTY_STANDING_FREE},
        {"in the cabin", 31.7f, nullptr, nullptr, 0.0f, false, C_PARTY_STANDING_ON_CARRYING_FLOOR},
        {"on the platform he rides", 25.0f, nullptr, &platform, 0.0f, false, C_PARTY_STANDING_FREE},
        {"off it", 23.5f, nullptr, &platform, 0.0f, false, C_PARTY_STANDING_OFF_HIS_FLOOR},
        {"past its end", 26.2f, nullptr, &platform, 0.0f, false, C_PARTY_STANDING_OFF_HIS_FLOOR},
        {"in the cabin he rides, by its wall", 30.9f, nullptr, &cabin, 0.0f, false, C_PARTY_STANDING_FREE},
        {"outside its wall", 30.8f, nullptr, &cabin, 0.0f, false, C_PARTY_STANDING_OFF_HIS_FLOOR},
        // Where two reasons hold, the first in the rule's order is given.
        {"a step from Lirenne, off the platform he rides", 0.5f, nullptr, &platform, 0.0f, false,
         C_PARTY_STANDING_INSIDE_SOMEONE},
        {"in the shut door's leaf, past the open door", 9.2f, &east_of_door, nullptr, 0.0f, false,
         C_PARTY_STANDING_IN_LEAF},
        {"on the platform, past the open door", 25.0f, &west_of_door, nullptr, 0.0f, false,
         C_PARTY_STANDING_ON_CARRYING_FLOOR},
        {"past the open door, in the guard's sight", 16.0f, &west_of_door, nullptr, 0.0f, true,
         C_PARTY_STANDING_PAST_DOOR},
    };
    const c_party_standing standing(game.scene, game.platforms);
    for (const stand_case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at x " + std::to_string(c.x));
        c_party_standing_walk walk;
        walk.from = c.from;
        walk.floor = c.floor;
        walk.clear_by = c.clear_by;
        walk.mind_guards = c.mind_guards;
        EXPECT_EQ(c.refusal, standing.may_stand(brask, {c.x, 0.0f, 0.0f}, walk));
    }
}

// Lirenne stands inside Tobel, who comes before her in the party, so she
// gives way; Brask stands just west of them, so her nearest free spot or
// node lies east, past a door or in a guard's sight, and the one she may
// take lies further west. A member on a cover node keeps it and the other
// gives way.
TEST_F(c_application_state_game_party_standing, a_member_gives_way_on_his_side_of_doors_out_of_sight_and_off_cover)
{
    struct standing_case {
        const char* name;
        std::function<void()> arrange;
        const char* mover;
        float to_x;
    };
    const standing_case cases[] = {
        {"a free node past an open door",
         [this] {
             open_door_at(9.7f);
             stand_at(tobel, 9.3f);
             stand_at(lirenne, 9.3f);
             stand_at(brask, 8.6f);
         },
         "Lirenne", 7.95f},
        {"a free spot past an open door",
         [this] {
             open_door_at(9.4f);
             stand_at(tobel, 9.0f);
             stand_at(lirenne, 9.0f);
             stand_at(brask, 8.3f);
         },
         "Lirenne", 7.65f},
        {"a free spot in a calm guard's sight",
         [this] {
             // The guard at x 20 faces west: he sees 6 units ahead.
             guard->walker.facing = false;
             stand_at(tobel, 13.9f);
             stand_at(lirenne, 13.9f);
             stand_at(brask, 13.2f);
         },
         "Lirenne", 12.55f},
        // Brask at x 3.6 running east, stopped: he brakes to rest at about
        // 4.28, so node 2 (x 4) is not free and the nearest free spot lies
        // east.
        {"a node where a braking figure comes to rest",
         [this] {
             stand_at(tobel, 4.9f);
             stand_at(lirenne, 4.9f);
             stand_on_link(brask, game.scene.paths.nodes[1], game.scene.paths.nodes[2], 0.8f);
             brask->walker.facing = true;
             brask->speed = 0.075f;
         },
         "Lirenne", 5.55f},
        {"a node by a figure waiting in an action",
         [this] {
             stand_at(tobel, 4.9f);
             stand_at(lirenne, 4.9f);
             stand_at(brask, 4.25f);
             brask->action = C_SCENE_CHARACTER_ACTION_GO_AND_WAIT;
             brask->action_stage = 1;
             brask->action_timer = 300;
         },
         "Lirenne", 5.55f},
        {"Lirenne on a cover node",
         [this] {
             game.scene.paths.nodes[4]->cover_type = 1;
             stand_on_node(lirenne, 4);
             stand_at(tobel, 8.0f);
         },
         "Tobel", 0.0f},
    };
    for (const standing_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's doors stay on, east of the later cases' members.
        for (c_scene_character_object* member : {tobel, brask, lirenne}) {
            member->cancel_action();
            member->speed = 0.0f;
        }
        c.arrange();
        game.keep_party_apart();
        for (c_scene_character_object* member : {tobel, brask, lirenne}) {
            const bool mover = std::string(member->name.data()) == c.mover;
            EXPECT_EQ(mover, member->moving) << member->name.data() << " " << walk_of(member);
            if (mover && c.to_x != 0.0f) {
                EXPECT_NEAR(c.to_x, member->action_target.x, 0.02f);
            }
        }
        if (std::string(c.mover) == "Tobel") {
            EXPECT_GE(std::fabs(tobel->action_target.x - lirenne->position.x), 0.6f) << walk_of(tobel);
        }
    }
}

// Two members stopped on one slope with their bodies meeting (one a
// figure's height or less above the other, or at one point) come apart
// along it until they no longer meet, on stairs, steep stairs and a ladder.
TEST_F(c_application_state_game_party_standing, two_members_stopped_on_one_slope_come_apart_along_it)
{
    c_scene_path_node* landing = add_stairs();
    c_scene_path_node* steep_head = game.scene.paths.add_node(13.0f, 3.0f, 0.0f);
    link(game.scene.paths.nodes[6], steep_head);
    const struct {
        const char* name;
        c_scene_path_node* foot;
        c_scene_path_node* head;
    } slopes[] = {
        {"stairs", game.scene.paths.nodes[6], landing},
        {"steep stairs", game.scene.paths.nodes[6], steep_head},
        {"a ladder", game.scene.paths.nodes[3], game.scene.paths.nodes[NODES]},
    };
    for (const auto& slope : slopes) {
        const float height = slope.head->position.y - slope.foot->position.y;
        for (float apart : {0.0f, 0.5f, 1.0f, 1.5f}) {
            SCOPED_TRACE(std::string(slope.name) + ", " + std::to_string(apart) + " apart in height");
            stand_on_link(tobel, slope.foot, slope.head, 0.5f - 0.5f * apart / height);
            stand_on_link(lirenne, slope.foot, slope.head, 0.5f + 0.5f * apart / height);
            step(300);
            const mm_vec3 d = lirenne->position - tobel->position;
            EXPECT_TRUE(std::fabs(d.x) >= 0.6f || std::fabs(d.y) >= 1.8f)
                << "Lirenne at " << lirenne->position.x << ", " << lirenne->position.y << "; Tobel at "
                << tobel->position.x << ", " << tobel->position.y;
            EXPECT_FALSE(lirenne->moving || tobel->moving);
        }
    }
}

// Lirenne inside Tobel, between a door just west and a calm guard's sight
// east, has nowhere to go; she stays, however often asked, until the guard
// turns away, and then steps aside east.
TEST_F(c_application_state_game_party_standing, a_member_with_nowhere_to_go_steps_aside_once_a_spot_comes_free)
{
    open_door_at(13.3f);
    guard->walker.facing = false;
    stand_at(tobel, 13.9f);
    stand_at(lirenne, 13.9f);
    for (int i = 0; i < 3; ++i) {
        game.keep_party_apart();
        EXPECT_FALSE(lirenne->moving) << walk_of(lirenne);
        EXPECT_FALSE(tobel->moving) << walk_of(tobel);
    }
    guard->walker.facing = true;
    game.keep_party_apart();
    ASSERT_TRUE(lirenne->moving);
    EXPECT_NEAR(14.55f, lirenne->action_target.x, 0.02f);
}

// As above, but what opens a way is a wall raised between the guard and
// the spots east, which the stored search does not read: she stays at
// first, and steps aside east once the search is made again.
TEST_F(c_application_state_game_party_standing, a_member_stuck_in_a_guards_sight_steps_aside_once_a_wall_hides_the_spot)
{
    open_door_at(13.3f);
    guard->walker.facing = false;
    stand_at(tobel, 13.9f);
    stand_at(lirenne, 13.9f);
    game.keep_party_apart();
    ASSERT_FALSE(lirenne->moving) << walk_of(lirenne);
    mm_transform at;
    at.position = {17.0f, 1.5f, 0.0f};
    game.scene.physics.add_box(0.0f, {0.2f, 2.0f, 1.0f}, at);
    // The stored search is kept for SEARCH_AGAIN_STEPS steps, and made
    // again on the next.
    for (int asked = 1; asked <= c_party_standing::SEARCH_AGAIN_STEPS; ++asked) {
        game.keep_party_apart();
        ASSERT_FALSE(lirenne->moving) << "searched again at step " << asked << ": " << walk_of(lirenne);
    }
    game.keep_party_apart();
    ASSERT_TRUE(lirenne->moving) << "still stuck after " << c_party_standing::SEARCH_AGAIN_STEPS + 1 << " steps";
    EXPECT_NEAR(14.55f, lirenne->action_target.x, 0.02f);
}

// Brask, at x 4, is clicked onto a figure drawn east of him, from its
// feet to its head (the clicks land east of its feet, the camera standing
// west): he stops a step short of it on his own side, on stairs as on the
// level; a guard he is clicked onto he walks up to, and a click where a
// guard is heading is not moved aside.
TEST_F(c_application_state_game_party_standing, a_click_on_a_figure_sends_the_walker_beside_it_but_up_to_a_guard)
{
    c_scene_path_node* landing = add_stairs();
    struct click_case {
        const char* name;
        std::function<void()> arrange;
        std::function<mm_vec3()> clicked;
        std::vector<float> heights;
        bool beside;
    };
    const click_case cases[] = {
        {"Lirenne",
         [this] {
             stand_at(lirenne, 8.0f);
             stand_at(guard, 24.0f);
         },
         [this] { return lirenne->position; }, {0.2f, 1.0f, 1.7f}, true},
        {"a guard",
         [this] {
             stand_at(lirenne, 24.0f);
             stand_at(guard, 8.0f);
         },
         [this] { return guard->position; }, {0.2f, 1.0f, 1.7f}, false},
        // Her feet there pick the floor under the stairs, her head a
        // point of the stairs past her.
        {"Lirenne halfway up the stairs",
         [this, landing] {
             stand_on_link(lirenne, game.scene.paths.nodes[6], landing, 0.5f);
             stand_at(guard, 24.0f);
         },
         [this] { return lirenne->position; }, {1.0f, 1.3f}, true},
        {"where a guard is heading",
         [this] {
             stand_at(lirenne, 24.0f);
             stand_at(guard, 16.0f);
             guard->walk_to({8.0f, 0.0f, 0.0f});
             ASSERT_TRUE(guard->moving);
         },
         [] { return mm_vec3{8.0f, 0.0f, 0.0f}; }, {0.2f, 1.0f}, false},
    };
    for (const click_case& c : cases) {
        c.arrange();
        const mm_vec3 at = c.clicked();
        for (float height : c.heights) {
            SCOPED_TRACE(std::string(c.name) + " at height " + std::to_string(height));
            brask->cancel_action();
            int x = 0;
            int y = 0;
            pixel_of(at + mm_vec3{0.0f, height, 0.0f}, &x, &y);
            click(x, y);
            ASSERT_TRUE(brask->moving);
            const float short_of = at.x - brask->action_target.x;
            if (c.beside) {
                EXPECT_GE(short_of, 0.6f);
                EXPECT_LE(short_of, 0.7f);
                EXPECT_NEAR(at.y, brask->action_target.y, 0.6f) << "on her floor";
            } else {
                EXPECT_LT(std::fabs(short_of), 0.6f);
            }
        }
        guard->cancel_action();
    }
}

// A platform from node 4 (x 8) to node 5 (x 10): a click on it takes the
// free spot nearest the click with the walker's figure wholly on it (0.35
// inside its ends), a step from whoever stands there; Brask, walking in
// from the west, is sent a braking's slide (0.1) short of it. A member
// inside another on it gives way only to another spot of it, though a free
// spot off it lies nearer.
TEST_F(c_application_state_game_party_standing, a_platform_is_stood_on_at_its_free_spot_nearest_the_click)
{
    *game.platforms.add() = {game.scene.paths.nodes[4], game.scene.paths.nodes[5], 1.0f, 0.2f};
    const struct {
        float click_x;
        float lirenne_x;
        float spot_x;
    } clicks[] = {
        {9.2f, 24.0f, 9.2f},  {8.6f, 24.0f, 8.6f},  {8.02f, 24.0f, 8.35f}, {9.98f, 24.0f, 9.65f},
        {9.2f, 9.0f, 9.65f},  {8.7f, 9.0f, 8.35f},  {9.0f, 8.35f, 9.0f},   {8.4f, 8.35f, 9.0f},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE("click at " + std::to_string(c.click_x) + ", Lirenne at " + std::to_string(c.lirenne_x));
        stand_at(lirenne, c.lirenne_x);
        stand_at(brask, 4.0f);
        brask->cancel_action();
        // Clicked where a figure standing at click_x is drawn.
        int x = 0;
        int y = 0;
        pixel_of({c.click_x, 1.0f, 0.0f}, &x, &y);
        click(x, y);
        ASSERT_TRUE(brask->moving);
        EXPECT_NEAR(c.spot_x - 0.1f, brask->action_target.x, 0.03f);
        EXPECT_NEAR(0.0f, brask->action_target.y, 0.01f);
    }

    brask->cancel_action();
    stand_at(brask, 4.0f);
    stand_at(tobel, 9.0f);
    stand_at(lirenne, 9.0f);
    game.keep_party_apart();
    ASSERT_TRUE(lirenne->moving);
    EXPECT_GE(lirenne->action_target.x, 8.35f - 0.01f) << "off the platform";
    EXPECT_LE(lirenne->action_target.x, 9.65f + 0.01f) << "off the platform";
    EXPECT_GE(std::fabs(lirenne->action_target.x - 9.0f), 0.6f);
    EXPECT_FALSE(tobel->moving);
}

// The same platform with riders: a click near either end, from either
// side, ends wholly on its floor at a free spot a step from a rider in the
// middle; with two riders it has no room, and the walker stops beside it,
// on his side, and says so. A runner with every speed upgrade, clicked
// onto either end spot, comes to rest on it; two members inside each other
// just past an end never give way onto it.
TEST_F(c_application_state_game_party_standing, a_platform_with_riders_is_boarded_wholly_on_its_floor_or_not_at_all)
{
    *game.platforms.add() = {game.scene.paths.nodes[4], game.scene.paths.nodes[5], 1.0f, 0.2f};
    // The guard looks away at the far end; whoever is not riding waits
    // behind Brask.
    stand_at(guard, 30.0f);
    guard->walker.facing = true;
    auto click_on = [this](float x) {
        int px = 0;
        int py = 0;
        pixel_of({x, 1.0f, 0.0f}, &px, &py);
        click(px, py);
    };
    const struct {
        float from_x;
        float click_x;
        std::vector<float> riders;
        float rest_low;
        float rest_high;
        bool no_room;
    } clicks[] = {
        {4.0f, 8.05f, {9.0f}, 8.3f, 8.4f, false},    {4.0f, 9.95f, {9.0f}, 9.6f, 9.7f, false},
        {14.0f, 8.05f, {9.0f}, 8.3f, 8.4f, false},   {14.0f, 9.95f, {9.0f}, 9.6f, 9.7f, false},
        {4.0f, 9.0f, {8.6f, 9.4f}, 7.0f, 7.7f, true}, {14.0f, 9.95f, {8.6f, 9.4f}, 10.3f, 11.0f, true},
    };
    c_scene_character_object* riders[] = {lirenne, tobel};
    for (const auto& c : clicks) {
        SCOPED_TRACE("from " + std::to_string(c.from_x) + ", click at " + std::to_string(c.click_x) + ", " +
                     std::to_string(c.riders.size()) + " riders");
        stand_at(tobel, 0.0f);
        stand_at(lirenne, 1.0f);
        for (size_t i = 0; i < c.riders.size(); ++i)
            stand_at(riders[i], c.riders[i]);
        stand_at(brask, c.from_x);
        brask->cancel_action();
        brask->overhead_element->status.timer = 0;
        click_on(c.click_x);
        EXPECT_EQ(c.no_room, brask->overhead_element->status.timer > 0) << "a word when there is no room";
        step(400);
        EXPECT_GE(brask->position.x, c.rest_low);
        EXPECT_LE(brask->position.x, c.rest_high);
    }

    brask->speed_multiplier = 1.5f;
    brask->run_selected = true;
    // Onto the far end's spot he comes to rest at it; onto the near end's,
    // his walk cannot end short of the platform, and he slides on along
    // it, but never off it. With Lirenne in the middle he comes to rest at
    // a free spot, a step from her, wherever he is clicked.
    const struct {
        float from;
        float spot;
        bool far;
        float rider;
    } runs[] = {{2.0f, 9.65f, true, 0.0f},  {16.0f, 8.35f, true, 0.0f}, {2.0f, 8.35f, false, 0.0f},
                {16.0f, 9.65f, false, 0.0f}, {2.0f, 8.05f, false, 9.0f}, {16.0f, 9.95f, false, 9.0f}};
    for (const auto& run : runs) {
        SCOPED_TRACE("a runner from " + std::to_string(run.from) + " onto the spot at " + std::to_string(run.spot) +
                     (run.rider != 0.0f ? ", a rider at " + std::to_string(run.rider) : ""));
        stand_at(tobel, 0.0f);
        stand_at(lirenne, run.rider != 0.0f ? run.rider : 1.0f);
        stand_at(brask, run.from);
        brask->cancel_action();
        click_on(run.spot);
        step(400);
        EXPECT_GE(brask->position.x, 8.25f) << "wholly on its floor";
        EXPECT_LE(brask->position.x, 9.75f) << "wholly on its floor";
        if (run.far) {
            EXPECT_NEAR(run.spot, brask->position.x, 0.15f);
        }
        if (run.rider != 0.0f) {
            EXPECT_GE(std::fabs(brask->position.x - lirenne->position.x), 0.6f) << "Brask at " << brask->position.x;
            EXPECT_NEAR(run.rider, lirenne->position.x, 0.01f) << "the rider shuffled aside";
        }
    }
    brask->speed_multiplier = 1.0f;
    brask->run_selected = false;

    // A full lift cabin is met the same way: beside it, with a word.
    c_scene_path_node* cabin[3] = {};
    c_scene_path_node* before = game.scene.paths.nodes[NODES - 1];
    for (int i = 0; i < 3; ++i) {
        cabin[i] = game.scene.paths.add_node(31.0f + 0.7f * float(i), 0.0f, 0.0f);
        link(before, cabin[i]);
        before = cabin[i];
    }
    c_scene_lift* lift = game.scene.machinery.add_lift();
    lift->cabin_node_a = cabin[0];
    lift->reference_node = cabin[1];
    lift->cabin_node_b = cabin[2];
    // A walker or a runner with any speed upgrade clicked onto either side
    // node or the middle, Lirenne in the middle, comes to rest on the cabin
    // a step from her, though his braking over its nodes ends where his
    // step happens to cross one; she keeps her place.
    stand_at(tobel, 0.0f);
    stand_at(guard, 2.0f);
    game.camera.position.x = 28.0f;
    for (float multiplier : {1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f}) {
        for (bool run : {false, true}) {
            for (float click_x : {31.0f, 31.7f, 32.4f}) {
                SCOPED_TRACE("speed " + std::to_string(multiplier) + (run ? ", running" : ", walking") +
                             ", click at " + std::to_string(click_x));
                stand_at(lirenne, 31.7f);
                stand_at(brask, 24.0f);
                brask->cancel_action();
                brask->speed = 0.0f;
                brask->speed_multiplier = multiplier;
                brask->run_selected = run;
                brask->overhead_element->status.timer = 0;
                click_on(click_x);
                step(400);
                EXPECT_EQ(0, brask->overhead_element->status.timer) << "no word: there is room";
                EXPECT_GE(std::fabs(brask->position.x - lirenne->position.x), 0.6f) << "Brask at " << brask->position.x;
                EXPECT_GE(brask->position.x, 31.0f - 0.01f) << "on the cabin";
                EXPECT_LE(brask->position.x, 32.4f + 0.01f) << "on the cabin";
                EXPECT_NEAR(31.7f, lirenne->position.x, 0.01f) << "the rider shuffled aside";
            }
        }
    }
    brask->speed_multiplier = 1.0f;
    brask->run_selected = false;
    brask->cancel_action();

    // Full, it is met from either side beside it on the walker's own
    // side: the cabin joins the walkway only on the west, and the walkway
    // east of it comes round behind it from x 30.
    c_scene_path_node* behind = game.scene.paths.add_node(32.2f, 0.0f, 1.5f);
    c_scene_path_node* east = game.scene.paths.add_node(34.0f, 0.0f, 0.0f);
    link(game.scene.paths.nodes[NODES - 1], behind);
    link(behind, east);
    link(east, game.scene.paths.add_node(36.0f, 0.0f, 0.0f));
    const struct {
        float from_x;
        float low;
        float high;
    } full[] = {{24.0f, 30.0f, 30.75f}, {36.0f, 32.65f, 34.0f}};
    for (const auto& c : full) {
        SCOPED_TRACE("a full cabin clicked from " + std::to_string(c.from_x));
        stand_at(tobel, 31.0f);
        stand_at(lirenne, 31.7f);
        stand_at(guard, 32.4f);
        stand_at(brask, c.from_x);
        brask->cancel_action();
        brask->overhead_element->status.timer = 0;
        game.camera.position.x = brask->position.x;
        click_on(31.7f);
        ASSERT_TRUE(brask->moving);
        EXPECT_GE(brask->action_target.x, c.low) << "beside the cabin";
        EXPECT_LT(brask->action_target.x, c.high) << "beside the cabin";
        EXPECT_GT(brask->overhead_element->status.timer, 0) << "a word when there is no room";
        brask->cancel_action();
    }
    game.scene.machinery.lifts.delete_all();

    stand_at(brask, 4.0f);
    for (float past : {0.2f, 0.3f, 0.5f}) {
        SCOPED_TRACE(std::to_string(past) + " past the end");
        stand_at(tobel, 10.0f + past);
        stand_at(lirenne, 10.0f + past);
        game.keep_party_apart();
        ASSERT_TRUE(lirenne->moving);
        EXPECT_GT(lirenne->action_target.x, 10.3f) << "onto the platform";
        lirenne->cancel_action();
    }
}

// A walk into a lift cabin (side nodes at 31 and 32.4, its middle at
// 31.7, joined to the walkway at 30) is predicted to come to rest where the
// walker does, from wherever on the walkway, at whatever pace, from a
// standstill or with a walk already under way toward the cabin or away
// from it (he turns first): his braking over a node keeps only what he
// moved up to it, so a slide of more than a metre may end at the next node
// or run on past it.
TEST_F(c_application_state_game_party_standing, a_walk_into_a_cabin_comes_to_rest_where_it_is_predicted_to)
{
    c_scene_path_node* cabin[3] = {};
    c_scene_path_node* before = game.scene.paths.nodes[NODES - 1];
    for (int i = 0; i < 3; ++i) {
        cabin[i] = game.scene.paths.add_node(31.0f + 0.7f * float(i), 0.0f, 0.0f);
        link(before, cabin[i]);
        before = cabin[i];
    }
    c_scene_lift* lift = game.scene.machinery.add_lift();
    lift->cabin_node_a = cabin[0];
    lift->reference_node = cabin[1];
    lift->cabin_node_b = cabin[2];
    const c_scene_carrying_floor floor = c_scene_carrying_floor::of_cabin(lift);
    stand_at(tobel, 0.0f);
    stand_at(guard, 2.0f);
    stand_at(lirenne, 10.7f);
    for (float multiplier : {1.0f, 1.5f})
        for (bool run : {false, true})
            for (float from : {24.0f, 29.5f, 30.5f})
                for (int under_way : {0, 1, -1})
                for (float aim : {31.02f, 31.1f, 31.2f, 31.3f, 31.7f, 32.0f}) {
                    SCOPED_TRACE("speed " + std::to_string(multiplier) + (run ? ", running" : ", walking") +
                                 " from " + std::to_string(from) + " to " + std::to_string(aim) + ", under way " +
                                 std::to_string(under_way));
                    stand_at(brask, from);
                    brask->cancel_action();
                    brask->speed = 0.0f;
                    brask->speed_multiplier = multiplier;
                    brask->run_selected = run;
                    if (under_way != 0) {
                        // On his way toward the cabin, or away from it.
                        const mm_vec3 off = {under_way > 0 ? 31.7f : 20.0f, 0.0f, 0.0f};
                        if (run)
                            brask->run_to(off);
                        else
                            brask->walk_to(off);
                        step(25);
                    }
                    const float predicted = floor.rest_after(brask, {aim, 0.0f, 0.0f}).x;
                    if (run)
                        brask->run_to({aim, 0.0f, 0.0f});
                    else
                        brask->walk_to({aim, 0.0f, 0.0f});
                    step(400);
                    EXPECT_NEAR(predicted, brask->position.x, 0.001f);
                }
    brask->speed_multiplier = 1.0f;
    brask->run_selected = false;
}

} // namespace


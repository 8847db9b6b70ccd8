/*
 * Moves a walker over small hand-built networks and checks how far it gets, which link and
 * fraction it ends on, which way it faces, and what becomes of doors, the cover cue and the route.
 * Each test joins nodes into links, places the walker by hand, and then drives it with advance for
 * free movement or follow for a stored route. Links, walker and route hold plain pointers into the
 * network, so a table row that replaces nodes or doors must also renew or clear whatever still
 * points at them.
 */
#include "game/world/audio/c_scene_audio.h"
#include "game/world/doors/c_scene_door_object.h"
#include "game/world/c_scene_mesh_shroud.h"
#include "game/world/c_scene_path.h"
#include "tests/game/world/c_scene_path_fixture.h"
#include "game/world/c_scene_path_walker.h"
#include "tests/game/world/c_world_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

using calls = std::vector<std::string>;

// Members are destroyed in reverse order of declaration, so the doors go before the path whose
// links may still point at them. A test that attaches a door therefore clears the door of both
// links before it ends.
class c_scene_path_walker_move : public c_world_test {
protected:
    c_scene_path_node* add(float x, float y) { return path.add_node(x, y, 0.0f); }

    // The pair between a and b with its geometry; returns a's link to b.
    c_scene_path_link* join(c_scene_path_node* a, c_scene_path_node* b)
    {
        path.link_nodes(a, b);
        a->update_links();
        return a->find_link_to(b);
    }

    // Puts the walker on the node itself: a null link means it is on none. All four fields are
    // written so that nothing from an earlier row, such as a link of a replaced network, reaches
    // the next call.
    void stand_on(c_scene_path_node* node, bool facing = true)
    {
        walker.node = node;
        walker.link = nullptr;
        walker.fraction = 0.0f;
        walker.facing = facing;
    }

    // A closed door on both links between a and b.
    c_scene_door_object* door_between(c_scene_path_node* a, c_scene_path_node* b, bool locked)
    {
        // The vector keeps the door alive while the links hold a bare pointer to it. Both end
        // nodes are set before attach_to_path_links, which gets no other word of which links are
        // meant.
        doors.push_back(std::make_unique<c_scene_door_object>());
        c_scene_door_object* door = doors.back().get();
        door->path_node_0 = a;
        door->path_node_1 = b;
        door->is_locked = locked;
        door->attach_to_path_links();
        door->update_path_links();
        return door;
    }

    // Returns the distance covered, which is less than asked at a dead end or a refused door.
    // Privilege overrides a lock or a shroud, but not a false may_open.
    float advance(const mm_vec3& direction, float distance, bool may_open = true, bool privilege = false)
    {
        return walker.advance(context(), &audio, direction, distance, may_open, privilege);
    }

    float follow(float distance, float stop_fraction, bool privilege = false)
    {
        arrived = false;
        blocked = false;
        return walker.follow_route(context(), &audio, &route, distance, stop_fraction, &arrived, &blocked, privilege);
    }

    void set_route(std::vector<c_scene_path_link*> links_in_order)
    {
        // Callers list links in walking order, while a route keeps the next link last:
        // set_route({ab, bc}) stores {bc, ab}. The loop tests i before lowering it, so an empty
        // list adds nothing.
        route.clear();
        for (size_t i = links_in_order.size(); i-- > 0;)
            *route.add() = links_in_order[i];
    }

    c_scene_path path;
    c_scene_audio audio;
    std::vector<std::unique_ptr<c_scene_door_object>> doors;
    c_scene_path_walker walker;
    mm_array<c_scene_path_link*> route;
    bool arrived = false;
    bool blocked = false;
};

} // namespace

TEST_F(c_scene_path_walker_move, advance_takes_the_link_most_along_the_direction_and_the_first_on_a_tie)
{
    // From c: east twice (a tie), north-east, north, west; nothing falls.
    c_scene_path_node* c = add(0, 0);
    c_scene_path_node* east = add(1, 0);
    c_scene_path_node* far_east = add(2, 0);
    c_scene_path_node* north_east = add(1, 1);
    c_scene_path_node* north = add(0, 1);
    c_scene_path_node* west = add(-1, 0);
    for (c_scene_path_node* target : {east, far_east, north_east, north, west})
        join(c, target);
    // The link's direction must match the wanted one by more than zero. For (0.6, 0.8) north-east
    // scores about 0.99, north 0.8 and east 0.6. Straight down scores 0 against east and west and
    // less against the rest, so the walker stays on its node.
    const struct {
        const char* name;
        mm_vec3 direction;
        c_scene_path_node* target; // null: nothing chosen
        bool facing;
    } cases[] = {
        {"east: the first of two equal links", {1, 0, 0}, east, true},
        {"west", {-1, 0, 0}, west, false},
        {"up", {0, 1, 0}, north, false},
        {"up and east", {0.6f, 0.8f, 0}, north_east, true},
        {"down: every link rises or runs level", {0, -1, 0}, nullptr, false},
        {"straight away from the only links ahead", {0, 0, 1}, nullptr, false},
    };
    for (const auto& c_ : cases) {
        SCOPED_TRACE(c_.name);
        stand_on(c, false);
        const float moved = advance(c_.direction, 0.25f);
        if (!c_.target) {
            EXPECT_EQ(0.0f, moved);
            EXPECT_EQ(nullptr, walker.link);
            EXPECT_EQ(c, walker.node);
        } else {
            // The fraction is distance over link length: 0.25 is a quarter of the link east, but
            // about 0.177 of the one to north_east, which is 1.414 long.
            EXPECT_FLOAT_EQ(0.25f, moved);
            ASSERT_NE(nullptr, walker.link);
            EXPECT_EQ(c_.target, walker.link->target);
            EXPECT_FLOAT_EQ(0.25f / walker.link->length, walker.fraction);
        }
        EXPECT_EQ(c_.facing, walker.facing);
    }
}

TEST_F(c_scene_path_walker_move, advance_crosses_nodes_and_keeps_straight_without_a_direction)
{
    c_scene_path_node* a = add(0, 0);
    c_scene_path_node* b = add(1, 0);
    c_scene_path_node* c = add(2, 0);
    c_scene_path_link* ab = join(a, b);
    join(b, c);

    stand_on(a);
    EXPECT_FLOAT_EQ(1.5f, advance({1, 0, 0}, 1.5f));
    EXPECT_EQ(b, walker.node);
    EXPECT_FLOAT_EQ(0.5f, walker.fraction);

    // Sliding with no direction of its own: on along the finished link.
    walker.node = a;
    walker.link = ab;
    walker.fraction = 0.5f;
    // Half of ab reaches b and leaves 0.5. A zero direction matches no link, so the direction of
    // the finished link picks bc.
    EXPECT_FLOAT_EQ(1.0f, advance({0, 0, 0}, 1.0f));
    EXPECT_EQ(b, walker.node);
    EXPECT_FLOAT_EQ(0.5f, walker.fraction);

    // At the end of the line: it stops on the last node.
    EXPECT_FLOAT_EQ(0.5f, advance({1, 0, 0}, 3.0f));
    // The one link at c leads back west, against the direction, so the call gives back 0.5 of the
    // 3.0 asked for and leaves the walker on the node.
    EXPECT_EQ(c, walker.node);
    EXPECT_EQ(nullptr, walker.link);
}

TEST_F(c_scene_path_walker_move, a_zero_length_pair_returns_from_one_call)
{
    // Two nodes in one place: both links run along +x, so an eastward walk
    // would go round for ever.
    c_scene_path_node* p = add(3, 3);
    c_scene_path_node* q = add(3, 3);
    join(p, q);
    ASSERT_EQ(0.0f, p->links[0]->length);
    ASSERT_EQ(1.0f, q->links[0]->direction.x);
    stand_on(p);
    // The call runs on its own thread so that a hang can be reported. Leaving the test would not
    // end it, because a future from std::async waits in its destructor for the call to finish.
    // This thread leaves the walker alone until get has returned.
    std::future<float> moved = std::async(std::launch::async, [&] { return advance({1, 0, 0}, 1.0f); });
    if (moved.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "advance did not return within 5 s";
        std::abort(); // the call cannot be stopped
    }
    EXPECT_EQ(0.0f, moved.get());
    EXPECT_NE(nullptr, walker.link);

    // Along a route too.
    stand_on(p);
    std::vector<c_scene_path_link*> ring;
    // A hundred links, alternately p to q and q to p, so each starts where the last one ended.
    // Crossing 64 leaves 36, above the 30 checked below, while a walk without a limit would use up
    // the route.
    for (int i = 0; i < 100; ++i)
        ring.push_back(i % 2 ? q->links[0] : p->links[0]);
    set_route(ring);
    EXPECT_EQ(0.0f, follow(1.0f, 1.0f));
    EXPECT_LT(30u, route.count()) << "at most 64 nodes crossed";
}

TEST_F(c_scene_path_walker_move, doors_open_as_their_link_is_entered_by_lock_privilege_and_shroud)
{
    c_scene_path_node* a = add(0, 0);
    c_scene_path_node* b = add(1, 0);
    c_scene_path_link* ab = join(a, b);
    // There are three outcomes: refused, opened, and passed while shut. The last is the privileged
    // walker at a shrouded door: it moves 0.5 along ab although the door stays closed and the pair
    // impassable, and peek_countdown is set.
    const struct {
        const char* name;
        bool locked;
        bool shrouded;
        bool may_open;
        bool privilege;
        bool taken;
        bool opened;
        bool peeks;
    } cases[] = {
        {"closed", false, false, true, false, true, true, false},
        {"closed, not to be opened", false, false, false, false, false, false, false},
        {"locked", true, false, true, false, false, false, false},
        {"locked, with privilege", true, false, true, true, true, true, false},
        {"locked, privileged but not to be opened", true, false, false, true, false, false, false},
        {"shrouded", false, true, true, false, false, false, false},
        {"shrouded, with privilege: a peek, and on", false, true, true, true, true, false, true},
        {"locked and shrouded, with privilege", true, true, true, true, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doors.clear();
        c_scene_door_object* door = door_between(a, b, c.locked);
        c_scene_mesh_shroud shroud;
        if (c.shrouded) {
            door->is_shroud_0 = true;
            door->shroud_0 = &shroud;
        }
        ASSERT_FALSE(ab->passable);
        // Facing starts false to show which refusals turn the walker. The row "shrouded" moves 0
        // yet ends facing true; the three refused rows without a shroud stay false.
        stand_on(a, false);
        const float moved = advance({1, 0, 0}, 0.5f, c.may_open, c.privilege);
        EXPECT_EQ(c.taken ? 0.5f : 0.0f, moved);
        EXPECT_EQ(c.taken ? ab : nullptr, walker.link);
        EXPECT_EQ(c.opened, door->is_open);
        EXPECT_EQ(c.opened, ab->passable);
        EXPECT_EQ(c.opened, ab->opposite->passable);
        EXPECT_EQ(c.peeks, door->peek_countdown != 0);
        EXPECT_TRUE(shroud.visible) << "a peek leaves the shroud up";
        // A refused link has still turned the walker.
        EXPECT_EQ(c.shrouded && c.may_open ? true : c.taken, walker.facing);
        // The shroud is a local of this pass, while the door lives on until doors.clear(), so the
        // door must let go of it here. The links in turn must let go of the door before that clear
        // destroys it.
        door->shroud_0 = nullptr;
        ab->door = nullptr;
        ab->opposite->door = nullptr;
    }

    // On a route the walker always may open; a locked door or, without
    // privilege, a visible shroud stops it short.
    const struct {
        const char* name;
        bool locked;
        bool shrouded;
        bool privilege;
        float moved;
    } route_cases[] = {
        {"route, closed", false, false, false, 0.5f},
        {"route, locked", true, false, false, 0.0f},
        {"route, locked, privileged", true, false, true, 0.5f},
        {"route, shrouded", false, true, false, 0.0f},
        {"route, shrouded, privileged", false, true, true, 0.5f},
    };
    for (const auto& c : route_cases) {
        SCOPED_TRACE(c.name);
        doors.clear();
        c_scene_door_object* door = door_between(a, b, c.locked);
        c_scene_mesh_shroud shroud;
        if (c.shrouded)
            door->shroud_0 = &shroud;
        stand_on(a);
        set_route({ab});
        EXPECT_EQ(c.moved, follow(0.5f, 1.0f, c.privilege));
        // A door that stops the walker ends the route: the call moves 0 and reports arrived, so
        // arrived alone does not mean that the stop fraction was reached. The rows that move get
        // to 0.5, short of the stop at 1.
        EXPECT_EQ(c.moved == 0.0f, arrived);
        EXPECT_EQ(c.moved != 0.0f && !c.shrouded, door->is_open);
        door->shroud_0 = nullptr;
        ab->door = nullptr;
        ab->opposite->door = nullptr;
    }
}

TEST_F(c_scene_path_walker_move, a_route_arrives_in_the_step_that_passes_the_stop_fraction)
{
    c_scene_path_node* a = add(0, 0);
    c_scene_path_node* b = add(1, 0);
    c_scene_path_link* ab = join(a, b);
    // The steps end at 0.2, 0.4, 0.6, 0.8 and 1. A stop at 0.5 is first passed at 0.6, in step 3,
    // and one at 0.65 at 0.8, in step 4.
    const struct {
        float stop;
        int arrival_step;
    } cases[] = {{0.5f, 3}, {0.0f, 1}, {0.65f, 4}, {1.0f, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stop " << c.stop);
        stand_on(a);
        set_route({ab});
        int step = 0;
        do {
            ++step;
            follow(0.2f, c.stop);
        } while (!arrived && step < 10);
        EXPECT_EQ(c.arrival_step, step);
        EXPECT_FALSE(blocked);
    }
}

TEST_F(c_scene_path_walker_move, corners_cost_the_rest_of_the_step_by_their_angle)
{
    // What is left of the step at a corner is scaled by the cosine of the angle between the links.
    // At 45 degrees the 0.5 left becomes about 0.354, which on a link 1.414 long is a fraction of
    // 0.25. At a right angle nothing is left, yet the walker already stands at the start of the
    // second link.
    const struct {
        const char* name;
        mm_vec3 second; // the node after the corner at (1, 0)
        float moved;
        float fraction; // along the second link
    } cases[] = {
        {"straight on", {2, 0, 0}, 1.5f, 0.5f},
        {"right angle", {1, 1, 0}, 1.0f, 0.0f},
        {"45 degrees", {2, 1, 0}, 1.0f + 0.5f * 0.70710677f, 0.5f * 0.70710677f / 1.4142135f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The walker and the route still hold pointers from the last row until stand_on and
        // set_route replace them, so the walker must not be moved in between.
        path.nodes.delete_all();
        c_scene_path_node* a = add(0, 0);
        c_scene_path_node* b = add(1, 0);
        c_scene_path_node* d = add(c.second.x, c.second.y);
        c_scene_path_link* ab = join(a, b);
        c_scene_path_link* bd = join(b, d);
        stand_on(a);
        set_route({ab, bd});
        EXPECT_NEAR(c.moved, follow(1.5f, 1.0f), 1e-5f);
        EXPECT_EQ(b, walker.node);
        EXPECT_EQ(bd, walker.link);
        EXPECT_NEAR(c.fraction, walker.fraction, 1e-5f);
        EXPECT_FALSE(arrived);
    }
}

TEST_F(c_scene_path_walker_move, a_route_turning_back_with_distance_left_goes_straight_on_and_reports_blocked)
{
    c_scene_path_node* a = add(0, 0);
    c_scene_path_node* b = add(1, 0);
    c_scene_path_node* c = add(2, 0);
    c_scene_path_link* ab = join(a, b);
    c_scene_path_link* bc = join(b, c);
    c_scene_path_link* ba = ab->opposite;
    // In the first row the walker reaches b with 0.05 left and the route asks for ba, straight
    // back. It runs on along bc instead, and the route ends up holding ba twice. In the second row
    // just 0.005 is left: the turn is made, that remainder is dropped and the route is used up.
    const struct {
        const char* name;
        float start; // fraction along a -> b
        float distance;
        float moved;
        bool blocked;
        c_scene_path_link* link;
        float fraction;
        bool facing;
        std::vector<c_scene_path_link*> route_left; // next link last
    } cases[] = {
        {"0.05 still to go", 0.95f, 0.1f, 0.1f, true, bc, 0.05f, true, {ba, ba}},
        {"0.005 left: it turns and stops", 0.9f, 0.105f, 0.1f, false, ba, 0.0f, false, {}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        walker.node = a;
        walker.link = ab;
        walker.fraction = t.start;
        walker.facing = true;
        set_route({ba});
        EXPECT_NEAR(t.moved, follow(t.distance, 1.0f), 1e-5f);
        EXPECT_EQ(t.blocked, blocked);
        EXPECT_FALSE(arrived);
        EXPECT_EQ(b, walker.node);
        EXPECT_EQ(t.link, walker.link);
        EXPECT_NEAR(t.fraction, walker.fraction, 1e-5f);
        EXPECT_EQ(t.facing, walker.facing);
        EXPECT_EQ(t.route_left, std::vector<c_scene_path_link*>(route.data(), route.data() + route.count()));
    }
}

TEST_F(c_scene_path_walker_move, the_route_cover_cue_is_panned_then_faded_by_hand)
{
    use_fake_sound_engine();
    audio.path_cover_in.load(context(), "audio/cover_in.wav", 10.0f);
    c_scene_path_node* a = add(0, 0);
    c_scene_path_node* b = add(1, 0);
    c_scene_path_node* cover = add(2, 0);
    cover->cover_type = 3;
    c_scene_path_link* ab = join(a, b);
    c_scene_path_link* bc = join(b, cover);
    // The sound is placed at b (1, 0), where the walker enters the link to the cover node. Volume
    // is 1 - distance / 10 and pan is the listener's x offset over 20: a listener at -4 is 5 away,
    // giving 0.5 and -0.25. In the row (1, 8, 5) the distance counts as 8, so z is left out. At 12
    // the distance is 11, past the range.
    const struct {
        mm_vec3 listener;
        const char* pan; // null: nothing plays
        const char* volume;
    } cases[] = {
        {{1, 0, 0}, "0", "1"},
        {{-4, 0, 0}, "-0.25", "0.5"},
        {{3.5f, 0, 0}, "0.125", "0.75"},
        {{1, 8, 5}, "0", "0.2"},
        {{12, 0, 0}, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "listener " << c.listener.x << ", " << c.listener.y);
        audio.listener_position = c.listener;
        // Each row starts without the sound of the row before, and the log is emptied just ahead
        // of the step so that it holds the calls of that step alone.
        audio.path_cover_in.instance.release();
        stand_on(a);
        set_route({ab, bc});
        sound_log.take();
        follow(1.5f, 1.0f);
        const calls made = sound_log.take();
        if (!c.pan) {
            EXPECT_TRUE(made.empty());
            continue;
        }
        ASSERT_EQ(3u, made.size());
        EXPECT_EQ(0u, made[0].find("play data/rom/audio/cover_in.wav looped=0 paused=0 -> ")) << made[0];
        const std::string sound = "sound " + made[0].substr(made[0].rfind(' ') + 1);
        EXPECT_EQ(sound + " setPan " + c.pan, made[1]);
        EXPECT_EQ(sound + " setVolume " + c.volume, made[2]);
    }

    // A cue without a range plays nothing rather than a volume that is not a number.
    audio.path_cover_in.range = 0.0f;
    audio.listener_position = {1, 0, 0};
    stand_on(a);
    set_route({ab, bc});
    sound_log.take();
    follow(1.5f, 1.0f);
    EXPECT_TRUE(sound_log.take().empty());
    audio.path_cover_in.range = 10.0f;

    // Free movement plays it as a positional sound at the node.
    audio.listener_position = {-4, 0, 0};
    stand_on(a);
    sound_log.take();
    advance({1, 0, 0}, 1.5f);
    const calls made = sound_log.take();
    ASSERT_EQ(3u, made.size());
    EXPECT_NE(std::string::npos, made[1].find("setPan -0.25"));
    EXPECT_NE(std::string::npos, made[2].find("setVolume 0.5"));
}

TEST_F(c_scene_path_walker_move, the_reachable_point_is_the_nearest_within_budget_and_four_links)
{
    // A line of nodes 2 apart along x: 0, 2, .. 10.
    std::vector<c_scene_path_node*> line;
    for (int i = 0; i < 6; ++i)
        line.push_back(add(2.0f * float(i), 0));
    for (int i = 0; i < 5; ++i)
        join(line[size_t(i)], line[size_t(i + 1)]);
    const mm_vec3 target = {10, 1, 0};
    // A link is entered while some budget is left and is then searched to its end. With 3, the
    // first link uses 2, the 1 left admits the second, and the point lies at x = 4, beyond the
    // budget itself. With 100 the depth decides: four links of length 2 end at x = 8.
    const struct {
        const char* name;
        float budget;
        bool touched;
        mm_vec3 point;
        int from, to; // the link
        float fraction;
    } cases[] = {
        {"no budget", 0.0f, false, {}, 0, 0, 0},
        {"budget for two links", 3.0f, true, {4, 0, 0}, 1, 2, 1.0f},
        {"four links deep at most", 100.0f, true, {8, 0, 0}, 3, 4, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stand_on(line[0]);
        // The walker's own address stands for a value that no link can have; it is compared and
        // never followed. Together with the -7s it shows whether the outputs were written.
        c_scene_path_link* link = reinterpret_cast<c_scene_path_link*>(&walker);
        float fraction = -7.0f;
        mm_vec3 point = {-7, -7, -7};
        walker.find_reachable_point(target, c.budget, &link, &fraction, &point);
        if (!c.touched) {
            EXPECT_EQ(reinterpret_cast<c_scene_path_link*>(&walker), link);
            EXPECT_EQ(-7.0f, fraction);
            EXPECT_EQ(-7.0f, point.x);
            continue;
        }
        EXPECT_EQ(line[size_t(c.from)]->find_link_to(line[size_t(c.to)]), link);
        EXPECT_FLOAT_EQ(c.fraction, fraction);
        EXPECT_FLOAT_EQ(c.point.x, point.x);
        EXPECT_FLOAT_EQ(c.point.y, point.y);
    }

    // On a link, behind the walker: the way back along the opposite.
    c_scene_path_link* first = line[0]->find_link_to(line[1]);
    walker.node = line[0];
    walker.link = first;
    walker.fraction = 0.5f;
    c_scene_path_link* link = nullptr;
    float fraction = 0.0f;
    mm_vec3 point;
    // The walker is at x = 1, and its own link is searched even without a budget. The point
    // nearest to -1 is the node behind it, which is the far end of the opposite link.
    walker.find_reachable_point({-1, 0, 0}, 0.0f, &link, &fraction, &point);
    EXPECT_EQ(first->opposite, link);
    EXPECT_FLOAT_EQ(1.0f, fraction);
    EXPECT_FLOAT_EQ(0.0f, point.x);

    // A link of no length level with the target: a fraction, never a value
    // that is not a number.
    c_scene_path_node* twin = add(10, 0);
    c_scene_path_link* still = join(line[5], twin);
    ASSERT_EQ(0.0f, still->length);
    walker.node = line[5];
    walker.link = still;
    walker.fraction = 0.0f;
    // Both ends lie at (10, 0), so the point is settled whatever the fraction. Fraction 0 on still
    // is fraction 1 on its opposite.
    walker.find_reachable_point({10, 5, 0}, 0.0f, &link, &fraction, &point);
    EXPECT_EQ(still->opposite, link);
    EXPECT_EQ(1.0f, fraction);
    EXPECT_EQ(10.0f, point.x);
    EXPECT_EQ(0.0f, point.y);
}

TEST_F(c_scene_path_walker_move, reverse_sees_the_same_place_from_the_other_end)
{
    c_scene_path_node* a = add(0, 0);
    c_scene_path_node* b = add(4, 0);
    c_scene_path_link* ab = join(a, b);
    walker.node = a;
    walker.link = ab;
    walker.fraction = 0.25f;
    walker.facing = true;
    // A quarter of the way from a to b is x = 1, which from b is 3 of 4, hence 0.75. On a node, as
    // below, just the facing flips.
    walker.reverse();
    EXPECT_EQ(b, walker.node);
    EXPECT_EQ(ab->opposite, walker.link);
    EXPECT_FLOAT_EQ(0.75f, walker.fraction);
    EXPECT_FALSE(walker.facing);

    stand_on(a, true);
    walker.reverse();
    EXPECT_EQ(a, walker.node);
    EXPECT_EQ(nullptr, walker.link);
    EXPECT_FALSE(walker.facing);
}

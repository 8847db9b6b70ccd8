/*
 * Runs a scene character through small hand-built path graphs and checks its actions, movement,
 * animation, aiming, weapon handling and take-downs against exact numbers. The fixture supplies
 * the scene, builders for nodes, links, routes and characters, and step() and step_until() to
 * advance the simulation. Behaviour that spans several systems is driven by step(), while
 * animation, aiming and weapon changes are also called directly on the character to isolate them.
 * Rows that build new characters clear the scene first, because all rows of a test share one
 * fixture. Many expectations are step counts, so shifting a timer test by a single step breaks
 * them.
 */
#include "tests/game/world/characters/c_scene_character_fixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Adds nothing to the fixture it derives from. TEST_F uses the class name as the suite name, so a
// separate class groups these tests under a name of their own.
class c_scene_character_object_test : public c_scene_character_test {
};

} // namespace

// The wait is turned into whole steps by multiplying by 60 and dropping the fraction: 0.5 gives
// 30, 0.99 gives 59.4 and so 59, and 0 gives 0.
TEST_F(c_scene_character_object_test, a_patrol_waits_at_each_point_for_its_wait_in_steps_of_60_a_second)
{
    struct wait_case {
        float wait;
        int32_t timer;
    } cases[] = {{0.5f, 30}, {0.99f, 59}, {0.0f, 0}};
    for (const wait_case& c : cases) {
        SCOPED_TRACE(c.wait);
        // The fixture is built once for the whole test, not once per row. Without the clear,
        // guards from earlier rows would still be stepped along with the new one.
        scene.clear(context());
        c_scene_character_object* guard = character(line(0.0f, 0.0f, 8));
        guard->patrol_route = route({{{5, 0, 0}, c.wait}, {{1, 0, 0}, 0.0f}});
        guard->start_patrol();
        step();
        EXPECT_EQ(1, guard->action_stage);
        // The index moves on as soon as a point is chosen, so during the walk to point 0 it
        // already holds 1, the point to ask for next.
        EXPECT_EQ(1, guard->route_point_index);
        EXPECT_EQ(5.0f, guard->goal.x);
        step_until([&] { return guard->action_stage == 2; });
        EXPECT_NEAR(5.0f, guard->position.x, 0.2f);
        EXPECT_EQ(c.timer, guard->action_timer);
        const int held = step_until([&] { return guard->action_stage != 2; });
        // A timer of n holds the stage for n + 1 steps, since the step that finds it at 0 is the
        // one that leaves. A wait of 0 therefore still costs one step.
        EXPECT_EQ(c.timer + 1, held);
        step();
        EXPECT_EQ(1.0f, guard->goal.x) << "the next point";
        EXPECT_EQ(2, guard->route_point_index);
    }
}

// An unusable route must end the patrol with the index untouched, while a bad index on a usable
// route falls back to point 0. Both bad indices therefore end at 1: point 0 is taken and the index
// advances past it.
TEST_F(c_scene_character_object_test, a_patrol_without_a_usable_route_ends_and_a_stray_point_index_starts_over)
{
    struct route_case {
        const char* what;
        int points; // -1: no route at all
        int32_t index;
        int32_t action;
        int32_t index_after;
    } cases[] = {
        {"no route", -1, 0, C_SCENE_CHARACTER_ACTION_NONE, 0},
        {"a route without points", 0, 0, C_SCENE_CHARACTER_ACTION_NONE, 0},
        {"a negative point index", 2, -4, C_SCENE_CHARACTER_ACTION_PATROL, 1},
        {"an index past the points", 2, 2, C_SCENE_CHARACTER_ACTION_PATROL, 1},
        {"the second point", 2, 1, C_SCENE_CHARACTER_ACTION_PATROL, 2},
    };
    for (const route_case& c : cases) {
        SCOPED_TRACE(c.what);
        scene.clear(context());
        c_scene_character_object* guard = character(line(0.0f, 0.0f, 8));
        // The row with -1 matches neither branch, so that guard keeps the patrol_route it was
        // created with.
        if (c.points == 0)
            guard->patrol_route = route({});
        else if (c.points == 2)
            guard->patrol_route = route({{{5, 0, 0}, 0.0f}, {{2, 0, 0}, 0.0f}});
        guard->route_point_index = c.index;
        guard->start_patrol();
        step();
        EXPECT_EQ(c.action, guard->action);
        // After the second of two points the index is left at 2, equal to the number of points. It
        // is not wrapped here; the row that starts at 2 shows that the next request does that.
        EXPECT_EQ(c.index_after, guard->route_point_index);
    }

    // One point: walked to, waited at, and asked for again each cycle.
    scene.clear(context());
    c_scene_character_object* guard = character(line(0.0f, 0.0f, 8));
    guard->patrol_route = route({{{3, 0, 0}, 0.25f}});
    guard->start_patrol();
    step_until([&] { return guard->action_stage == 2; });
    EXPECT_NEAR(3.0f, guard->position.x, 0.2f);
    // With one point the index stands at 1 after the first request, which is past the end. Asking
    // again falls back to point 0 and leaves 1 once more, so the patrol keeps going without a
    // special case.
    step_until([&] { return guard->action_stage == 1; });
    EXPECT_EQ(1, guard->route_point_index);
    EXPECT_EQ(3.0f, guard->goal.x);
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_PATROL, guard->action);
}

// Stage 0 is the pause, stage 1 the way to the target and stage 2 the look around. A new target is
// handled differently by stage: during the pause it only replaces the target, but on the way it
// also changes goal and pace immediately.
TEST_F(c_scene_character_object_test, investigate_pauses_goes_to_the_newest_target_looks_around_and_patrols)
{
    c_scene_character_object* guard = character(line(0.0f, 0.0f, 10));
    guard->investigate({8, 0, 0}, false);
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_INVESTIGATE, guard->action);
    EXPECT_EQ(160, guard->action_timer);
    step(50);
    // In the first pause only the target changes.
    guard->investigate({3, 0, 0}, true);
    EXPECT_EQ(0, guard->action_stage);
    // The second call must not restart the pause: 160 less the 50 steps already taken leaves 110.
    EXPECT_EQ(110, guard->action_timer);
    EXPECT_EQ(C_SCENE_CHARACTER_MOTION_STANDING, guard->motion);
    // These 110 steps bring the timer down to 0 with the guard still in stage 0; the next single
    // step leaves the pause.
    step(110);
    EXPECT_EQ(0, guard->action_stage);
    step();
    EXPECT_EQ(1, guard->action_stage);
    EXPECT_EQ(3.0f, guard->goal.x);
    // The pace comes from the first call, which passed false. The true passed during the pause is
    // ignored, unlike the one passed on the way at the end of this test.
    EXPECT_FALSE(guard->walking_pace) << "investigating at a run";

    step_until([&] { return guard->action_stage == 2; });
    EXPECT_NEAR(3.0f, guard->position.x, 0.2f);
    EXPECT_EQ(80, guard->action_timer);
    const int looked = step_until([&] { return guard->action != C_SCENE_CHARACTER_ACTION_INVESTIGATE; });
    // A timer of 80 lasts 81 steps, the same extra step as in the pause.
    EXPECT_EQ(81, looked);
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_PATROL, guard->action);

    // Once on its way, a new target is walked to at once.
    guard->investigate({8, 0, 0}, false);
    // 160 steps of pause plus the one that leaves it, which puts the guard just into stage 1.
    step(161);
    ASSERT_EQ(1, guard->action_stage);
    guard->investigate({6, 0, 0}, true);
    EXPECT_EQ(6.0f, guard->goal.x);
    EXPECT_TRUE(guard->walking_pace);
}

// Follows the stages from outside: stage 2 picks a random goal and stage 1 waits there. The limit
// of 2400 is applied when a wait ends, so a search may run past it but never breaks off in the
// middle of a wait.
TEST_F(c_scene_character_object_test, a_search_waits_at_random_points_around_its_centre_until_2400_steps)
{
    c_scene_path_node* last = nullptr;
    character(line(-14.0f, 0.0f, 29, &last));
    // The scene holds just this one character, so the head of the list is the guard created on the
    // line above.
    c_scene_character_object* guard = scene.characters.objects.head()->payload;
    guard->action = C_SCENE_CHARACTER_ACTION_SEARCH;
    guard->action_target = {0.0f, 0.0f, 0.0f};
    std::vector<mm_vec3> goals;
    std::vector<int> waits;
    int waited = 0;
    int32_t last_wait_end = 0;
    // The cap of 10000 keeps a search that never ends from hanging the test; the action check
    // after the loop then fails.
    for (int i = 0; i < 10000 && guard->action == C_SCENE_CHARACTER_ACTION_SEARCH; ++i) {
        // The stage is read before the step because it decides what that step does. Reading it
        // afterwards would miscount the step on which a stage changes.
        const int32_t stage = guard->action_stage;
        step();
        if (stage == 1)
            ++waited;
        if (stage == 1 && guard->action_stage == 2) {
            last_wait_end = guard->search_frames;
            waits.push_back(waited);
            waited = 0;
        }
        if (stage == 2)
            goals.push_back(guard->goal);
    }
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_PATROL, guard->action);
    // Waits that end at or below 2400 lead to another goal, and the first one that ends above it
    // ends the search. That is why the last recorded wait end is at most 2400 while the final
    // count is greater.
    EXPECT_GT(guard->search_frames, 2400);
    EXPECT_LE(last_wait_end, 2400);
    // The final wait goes straight to the patrol and not to stage 2, so it is never moved into
    // waits and its count is still in waited.
    EXPECT_EQ(201, waited) << "the last wait";
    ASSERT_GE(goals.size(), 3u);
    for (int w : waits)
        EXPECT_EQ(201, w);
    bool left = false;
    bool right = false;
    for (const mm_vec3& g : goals) {
        EXPECT_LE(std::fabs(g.x), 10.0f);
        EXPECT_LE(std::fabs(g.y), 3.0f);
        left = left || g.x < 0.0f;
        right = right || g.x > 0.0f;
    }
    // Goals must fall on both sides of the centre, which a sign error or an offset in one
    // direction would prevent.
    EXPECT_TRUE(left && right);
}

// Running speed follows speed * 0.96 + 0.0025 per step, as the stairs test spells out, and settles
// where gain equals loss: 0.0025 / 0.04 = 0.0625. Playable characters are faster by 1.25 when
// walking (0.02 to 0.025) but by 1.2 when running (0.0625 to 0.075), and the multiplier scales the
// result: 0.075 * 1.2 = 0.09.
TEST_F(c_scene_character_object_test, speeds_settle_at_the_pace_times_the_multiplier)
{
    struct speed_case {
        const char* what;
        bool run;
        bool playable;
        float multiplier;
        float settled;
    } cases[] = {
        {"walking", false, false, 1.0f, 0.02f},      {"walking, playable", false, true, 1.0f, 0.025f},
        {"running", true, false, 1.0f, 0.0625f},     {"running, playable", true, true, 1.0f, 0.075f},
        {"running, upgraded", true, true, 1.2f, 0.09f},
    };
    for (const speed_case& c : cases) {
        SCOPED_TRACE(c.what);
        scene.clear(context());
        c_scene_path_node* start = node(0.0f, 0.0f);
        // The link is long so that the walker is still under way after 300 steps and has not begun
        // to stop.
        link(start, node(200.0f, 0.0f));
        c_scene_character_object* walker = character(start, C_SCENE_CHARACTER_BRASK);
        walker->playable = c.playable;
        walker->speed_multiplier = c.multiplier;
        if (c.run)
            walker->run_to({200, 0, 0});
        else
            walker->walk_to({200, 0, 0});
        // Each step keeps 0.96 of the distance to the settled speed, so after 300 steps about
        // 0.000005 of it remains, far inside the tolerance of 0.1 percent.
        step(300);
        EXPECT_NEAR(c.settled, walker->speed, c.settled * 0.001f);
        EXPECT_EQ(c.run ? C_SCENE_CHARACTER_ANIM_RUN : C_SCENE_CHARACTER_ANIM_WALK, walker->visual.anim_state);
    }
}

TEST_F(c_scene_character_object_test, rising_stairs_cost_5_percent_a_step_running_and_15_walking)
{
    for (bool walking : {false, true}) {
        SCOPED_TRACE(walking);
        scene.clear(context());
        c_scene_path_node* low = node(0.0f, 0.0f);
        c_scene_path_node* high = node(20.0f, 20.0f);
        link(low, high);
        c_scene_character_object* climber = character(low);
        climber->go_to(high->position);
        // Set after go_to() so that the value under test is the one in force during the climb.
        climber->walking_pace = walking;
        // A few steps put the climber on the link and give it some speed, so that the one measured
        // step covers both the damping and the stairs factor.
        step(3);
        ASSERT_EQ(C_SCENE_PATH_LINK_RISING, climber->walker.link->kind);
        const float before = climber->speed;
        step();
        // Stairs take the running acceleration at either pace.
        EXPECT_FLOAT_EQ((before * 0.96f + 0.0025f) * (walking ? 0.85f : 0.95f), climber->speed);
    }
}

// Calls update_animation() directly with a fixed speed, so the phase advance per call is constant
// and one cycle can be counted exactly.
TEST_F(c_scene_character_object_test, footsteps_come_twice_a_cycle_with_noises_by_pace)
{
    struct step_case {
        const char* what;
        float speed;
        int32_t state;
        uint16_t advance;
        float radius;
    } cases[] = {
        {"walking", 0.02f, C_SCENE_CHARACTER_ANIM_WALK, 819, 4.0f},
        {"running", 0.0625f, C_SCENE_CHARACTER_ANIM_RUN, 1818, 8.0f},
    };
    for (const step_case& c : cases) {
        SCOPED_TRACE(c.what);
        scene.clear(context());
        c_scene_path_node* start = node(0.0f, 0.0f);
        c_scene_character_object* walker = character(start);
        walker->walker.link = link(start, node(100.0f, 0.0f));
        walker->noise_multiplier = 0.5f;
        sound_log.take();
        // The division rounds down, which stops just short of a full cycle: 80 calls of 819 make
        // 65520 and 36 calls of 1818 make 65448, out of 65536.
        const int steps = 65536 / c.advance;
        for (int i = 0; i < steps; ++i) {
            const uint16_t before = walker->visual.phase;
            walker->speed = c.speed;
            walker->update_animation(context(), &scene.audio, &scene.noise, &scene);
            ASSERT_EQ(c.state, walker->visual.anim_state);
            // The phase is 16 bits wide and wraps, so the expected sum is cast back to uint16_t.
            // Without the cast it would be an int that can exceed 65535.
            ASSERT_EQ(uint16_t(before + c.advance), walker->visual.phase);
        }
        EXPECT_EQ(2, sounds_named("jh_foot"));
        ASSERT_EQ(2u, scene.noise.events.count());
        for (uint32_t i = 0; i < 2; ++i) {
            // The multiplier scales the radius before squaring, hence the 0.25. Walking gives (4 *
            // 0.5) squared = 4 and running (8 * 0.5) squared = 16.
            EXPECT_FLOAT_EQ(c.radius * c.radius * 0.25f, scene.noise.events[i].radius_sq);
            EXPECT_EQ(c_scene_faction::guards, scene.noise.events[i].faction);
        }
        scene.noise.clear();
    }
}

// The expected phases fit one cycle per 0.4 of height, or 0.8 on the quick stairs. At 0.5 that is
// 1.25 cycles, and a quarter of 65535 is 16383. At -0.1 it is minus a quarter, which wraps to
// 65536 - 16383 = 49153. Going down negates the phase, so -0.1 gives 16383 again.
TEST_F(c_scene_character_object_test, the_stairs_phase_follows_the_height_also_below_zero)
{
    struct stairs_case {
        const char* what;
        bool rising;
        float speed;
        float y;
        int32_t state;
        uint16_t phase;
    } cases[] = {
        {"up at 0.5", true, 0.01f, 0.5f, C_SCENE_CHARACTER_ANIM_STAIRS_UP, 16383},
        {"up at -0.1", true, 0.01f, -0.1f, C_SCENE_CHARACTER_ANIM_STAIRS_UP, 49153},
        {"down at -0.1", false, 0.01f, -0.1f, C_SCENE_CHARACTER_ANIM_STAIRS_DOWN, 16383},
        {"quickly up at -0.3", true, 0.05f, -0.3f, C_SCENE_CHARACTER_ANIM_QUICK_STAIRS_UP, 40961},
        {"quickly down at -0.3", false, 0.05f, -0.3f, C_SCENE_CHARACTER_ANIM_QUICK_STAIRS_DOWN, 24575},
    };
    for (const stairs_case& c : cases) {
        SCOPED_TRACE(c.what);
        scene.clear(context());
        c_scene_path_node* a = node(0.0f, -5.0f);
        c_scene_path_node* b = node(5.0f, 0.0f);
        c_scene_path_link* up = link(a, b);
        c_scene_character_object* climber = character(c.rising ? a : b);
        // link() makes both directions, and the one the climber is on decides between the up and
        // down states.
        climber->walker.link = c.rising ? up : up->opposite;
        climber->walking_pace = false;
        // The pace flag is the same in every row, so the speed alone selects the quick stairs:
        // 0.05 does and 0.01 does not.
        climber->speed = c.speed;
        // The height is set by hand, even above the top node at 0, because the phase must come
        // from the position and not from progress along the link.
        climber->position.y = c.y;
        climber->update_animation(context(), &scene.audio, &scene.noise, &scene);
        EXPECT_EQ(c.state, climber->visual.anim_state);
        EXPECT_EQ(c.phase, climber->visual.phase);
        // Both phases must match after this first update on the stairs, so the jump to the
        // height-based phase does not show up as a difference between them.
        EXPECT_EQ(c.phase, climber->visual.previous_phase);
    }
}

// The aim runs from 0, straight up, through 32767, level, to 65535, straight down. It is measured
// from the chest, 1.5 above the feet, so a point at height 1.5 is level for a shooter standing at
// 0.
TEST_F(c_scene_character_object_test, aim_at_turns_and_raises_the_aim_a_step_at_a_time)
{
    c_scene_character_object* shooter = character(node(0.0f, 0.0f));
    shooter->visual.aim = 0;
    // Starts at 1 because the call that returns true ends the loop without being counted in its
    // body.
    int calls = 1;
    while (!shooter->aim_at({5.0f, 1.5f, 0.0f}) && calls < 1000)
        ++calls;
    EXPECT_EQ(132, calls);
    EXPECT_EQ(32767, shooter->visual.aim);

    struct aim_case {
        const char* what;
        mm_vec3 point;
        uint16_t aim;
        bool facing;
    } cases[] = {
        {"straight up", {0, 10, 0}, 0, true},
        {"straight down", {0, -10, 0}, 65535, true},
        {"the chest itself", {0, 1.5f, 0}, 32767, true},
        {"level behind", {-3, 1.5f, 0}, 32767, false},
        {"far above behind", {-1e-3f, 1e6f, 0}, 0, false},
    };
    for (const aim_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the facing is reset. The aim carries over from the row before, so the chest row has
        // to come back from 65535 to level.
        shooter->walker.facing = true;
        int n = 0;
        while (!shooter->aim_at(c.point) && n < 1000)
            ++n;
        EXPECT_EQ(c.aim, shooter->visual.aim);
        EXPECT_EQ(c.facing, shooter->walker.facing);
    }
}

// First checks the shot that fire() returns, then lets the shoot action run within a full step.
TEST_F(c_scene_character_object_test, a_shot_fired_facing_minus_x_flies_along_minus_x_and_kills_in_the_same_step)
{
    c_scene_character_object* guard = character(node(0.0f, 0.0f), C_SCENE_CHARACTER_GUARD);
    c_scene_character_object* target = character(node(-5.0f, 0.0f), C_SCENE_CHARACTER_TOBEL);
    guard->walker.facing = false;
    guard->visual.aim = 0x7FFF;

    c_scene_shot* shot = guard->fire(context(), &scene.muzzle_flashes, &scene.audio, &scene.noise, &shots);
    EXPECT_FLOAT_EQ(-1.0f, shot->direction.x);
    // 0x7FFF is half a unit off the middle of 0 to 65535, so the shot tilts very slightly and
    // needs a tolerance.
    EXPECT_NEAR(0.0f, shot->direction.y, 1e-4f);
    EXPECT_EQ(0.0f, shot->direction.z);
    EXPECT_EQ(guard, shot->shooter);
    EXPECT_EQ(1u, scene.muzzle_flashes.flashes.count());
    EXPECT_EQ(1, sounds_named("jh_handgun_fire"));
    ASSERT_EQ(1u, scene.noise.events.count());
    // The noise stores a squared radius, so 900 stands for a reach of 30.
    EXPECT_FLOAT_EQ(900.0f, scene.noise.events[0].radius_sq);
    scene.noise.clear();

    guard->action = C_SCENE_CHARACTER_ACTION_SHOOT;
    // The target point is at chest height. The guard already faces that way with a level aim, so
    // no steps are spent on aiming and the shot comes in the very next step.
    guard->action_target = target->position + mm_vec3{0.0f, 1.5f, 0.0f};
    step();
    EXPECT_TRUE(target->dead);
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_NONE, guard->action);
    EXPECT_EQ(0, guard->frames_since_shot);
    EXPECT_FALSE(guard->walker.facing);
    step();
    EXPECT_EQ(1, guard->frames_since_shot);
}

// The 180 steps are split as 1 + 178 + 1 to check the start, the last step on which the victim
// still lives, and the end. The milestone is set only when the count becomes exactly 10: 9 to 10
// sets it, while 10 to 11 leaves a flag that was false as it is.
TEST_F(c_scene_character_object_test, a_take_down_lasts_180_steps_and_counts_towards_the_milestone)
{
    struct take_down_case {
        const char* what;
        int32_t choked_before;
        bool milestone_before;
        bool milestone_after;
    } cases[] = {
        {"the tenth", 9, false, true},
        {"the eleventh", 10, false, false},
        {"the first", 0, false, false},
    };
    for (const take_down_case& c : cases) {
        SCOPED_TRACE(c.what);
        scene.clear(context());
        c_scene_path_node* a = line(0.0f, 0.0f, 3);
        c_scene_character_object* attacker = character(a, C_SCENE_CHARACTER_BRASK);
        c_scene_character_object* victim = character(a->links[0]->target);
        victim->patrol_route = route({{{2, 0, 0}, 0.0f}});
        // The victim is given a running patrol so that the check for no action proves the
        // take-down interrupts it.
        victim->start_patrol();
        app_data.save_data.stats_guards_choked = c.choked_before;
        app_data.milestone_ten_chokes = c.milestone_before;

        attacker->take_down(victim);
        step();
        EXPECT_EQ(C_SCENE_CHARACTER_MOTION_CHOKING, attacker->motion);
        EXPECT_EQ(C_SCENE_CHARACTER_MOTION_CHOKED, victim->motion);
        EXPECT_EQ(C_SCENE_CHARACTER_ACTION_NONE, victim->action);
        // The pair is brought onto one node with one facing, although the victim started on the
        // neighbouring node.
        EXPECT_EQ(attacker->walker.node, victim->walker.node);
        EXPECT_EQ(attacker->walker.facing, victim->walker.facing);
        step(178);
        EXPECT_FALSE(victim->dead);
        EXPECT_EQ(C_SCENE_CHARACTER_ANIM_CHOKE, attacker->visual.anim_state);
        EXPECT_EQ(C_SCENE_CHARACTER_ANIM_STRUGGLE, victim->visual.anim_state);
        step();
        EXPECT_TRUE(victim->dead);
        EXPECT_EQ(nullptr, attacker->victim);
        EXPECT_EQ(C_SCENE_CHARACTER_ACTION_NONE, attacker->action);
        EXPECT_EQ(C_SCENE_CHARACTER_MOTION_STANDING, attacker->motion);
        EXPECT_EQ(c.choked_before + 1, app_data.save_data.stats_guards_choked);
        EXPECT_EQ(c.milestone_after, app_data.milestone_ten_chokes);
    }
}

// The two outcomes differ in time. On a ladder take_down() itself refuses and leaves the current
// action alone, whereas a dead or null victim is only dropped by the following step.
TEST_F(c_scene_character_object_test, a_take_down_is_refused_on_a_ladder_and_cancelled_for_a_dead_victim)
{
    c_scene_path_node* a = line(0.0f, 0.0f, 3);
    c_scene_character_object* attacker = character(a, C_SCENE_CHARACTER_BRASK);
    c_scene_character_object* victim = character(a->links[0]->target);

    // Set by hand with no step in between, so take_down() has to read the animation state itself.
    attacker->visual.anim_state = C_SCENE_CHARACTER_ANIM_LADDER_TOP;
    attacker->action = C_SCENE_CHARACTER_ACTION_WALK_TO;
    attacker->take_down(victim);
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_WALK_TO, attacker->action);
    EXPECT_EQ(nullptr, attacker->victim);

    attacker->visual.anim_state = C_SCENE_CHARACTER_ANIM_IDLE;
    victim->dead = true;
    attacker->take_down(victim);
    step();
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_NONE, attacker->action);
    EXPECT_EQ(C_SCENE_CHARACTER_MOTION_STANDING, attacker->motion);
    EXPECT_EQ(0, app_data.save_data.stats_guards_choked);

    attacker->take_down(nullptr);
    step();
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_NONE, attacker->action);
}

// Odd cover values face false and even ones true; 1 and 2 give the wall pose, 3 and 4 the low one.
// Since the hider starts with facing false, rows 2 and 4 prove the turn, and row 0 proves that a
// plain node leaves the facing alone.
TEST_F(c_scene_character_object_test, standing_on_a_cover_node_turns_to_the_wall_and_takes_the_cover_pose)
{
    struct cover_case {
        int32_t cover;
        bool facing;
        int32_t state;
    } cases[] = {
        {1, false, C_SCENE_CHARACTER_ANIM_COVER_IDLE_WALL},
        {2, true, C_SCENE_CHARACTER_ANIM_COVER_IDLE_WALL},
        {3, false, C_SCENE_CHARACTER_ANIM_COVER_IDLE_LOW},
        {4, true, C_SCENE_CHARACTER_ANIM_COVER_IDLE_LOW},
        {0, false, C_SCENE_CHARACTER_ANIM_IDLE},
    };
    for (const cover_case& c : cases) {
        SCOPED_TRACE(c.cover);
        scene.clear(context());
        c_scene_character_object* hider = character(node(0.0f, 0.0f, c.cover), C_SCENE_CHARACTER_TOBEL);
        hider->walker.facing = false;
        // Starts in the walk state so that the idle or cover pose must be chosen by the step and
        // cannot be left over.
        hider->visual.anim_state = C_SCENE_CHARACTER_ANIM_WALK;
        step();
        EXPECT_EQ(c.facing, hider->walker.facing);
        EXPECT_EQ(c.state, hider->visual.anim_state);
    }
}

// A draw_phase of 0xFFFF means that no change is in progress. Drawing swaps the item first and
// then runs the phase up, while holstering runs its steps first and swaps the item at the end.
TEST_F(c_scene_character_object_test, the_pistol_is_drawn_and_holstered_over_41_steps_each)
{
    c_scene_character_object* holder = character(node(0.0f, 0.0f));
    holder->visual.held_item = 0;
    holder->visual.draw_phase = 0xFFFF;
    holder->wanted_item = 1;
    // This call only starts the draw: the item changes and the phase returns to 0. The 41 steps
    // are counted from the next call on.
    holder->update_weapon();
    EXPECT_EQ(1, holder->visual.held_item);
    EXPECT_TRUE(holder->visual.draw_done);
    EXPECT_EQ(0, holder->visual.draw_phase);
    int steps = 0;
    while (holder->visual.draw_phase != 0xFFFF && steps < 100) {
        holder->update_weapon();
        ++steps;
    }
    EXPECT_EQ(41, steps);

    holder->wanted_item = 0;
    steps = 0;
    while (holder->visual.held_item != 0 && steps < 100) {
        holder->update_weapon();
        // While the pistol is still in hand on its way back, draw_done must be false from the
        // first call on, so the two are never seen together.
        EXPECT_FALSE(holder->visual.draw_done && holder->visual.held_item == 1);
        ++steps;
    }
    EXPECT_EQ(41, steps);
    EXPECT_TRUE(holder->visual.draw_done);
    // update_weapon() also counts the steps since the last shot: 1 call to start the draw, 41 to
    // finish it and 41 to holster make 83.
    EXPECT_EQ(83, holder->frames_since_shot);
}

TEST_F(c_scene_character_object_test, a_walker_sent_back_behind_it_brakes_turns_and_walks_to_the_new_goal)
{
    // A line 0 - 10 - 20 - 30; the walker heads for 30 and is sent back once
    // it has passed a given x. Sent back on its own link to a point that lies
    // closer to the far end than it has come (f + t > 1), or across the node
    // it is about to pass, it must still turn and stop at the new goal.
    struct back_case {
        const char* what;
        float sent_at;
        float goal;
    } cases[] = {
        {"same link, f + t < 1", 16.0f, 12.0f},
        {"same link, f + t > 1", 16.0f, 15.0f},
        {"same link, just behind", 18.0f, 17.5f},
    };
    std::vector<back_case> all(std::begin(cases), std::end(cases));
    // Sent back on each of the last steps before the walker crosses 20, to a
    // point on the link before: the crossing falls at every offset.
    const float crossings[] = {19.80f, 19.84f, 19.88f, 19.90f, 19.92f, 19.94f, 19.96f, 19.98f, 19.99f};
    for (float x : crossings)
        all.push_back({"other link, sent back just before the node", x, 5.0f});
    for (const back_case& c : all) {
        SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(c.sent_at));
        scene.clear(context());
        c_scene_path_node* a = node(0.0f, 0.0f);
        c_scene_path_node* b = node(10.0f, 0.0f);
        c_scene_path_node* d = node(20.0f, 0.0f);
        c_scene_path_node* e = node(30.0f, 0.0f);
        link(a, b);
        link(b, d);
        link(d, e);
        c_scene_character_object* walker = character(a, C_SCENE_CHARACTER_BRASK);
        walker->playable = true;
        walker->walk_to({30, 0, 0});
        const int sent = step_until([&] { return walker->position.x >= c.sent_at; });
        // Stops the row if the walker never got to sent_at, as the order to turn back would then
        // be given in the wrong place.
        ASSERT_LT(sent, 5000);
        walker->walk_to({c.goal, 0, 0});
        // Standing is reached at the goal while the walker is still braking, so the speed must be
        // 0 as well before its resting place is measured.
        step_until([&] { return walker->motion == C_SCENE_CHARACTER_MOTION_STANDING && walker->speed == 0.0f; });
        EXPECT_EQ(C_SCENE_CHARACTER_MOTION_STANDING, walker->motion);
        EXPECT_FALSE(walker->walker.facing);
        // The walk ends at the goal and the walker brakes to a stop just past it.
        EXPECT_NEAR(c.goal, walker->position.x, 0.25f);
    }
}

TEST_F(c_scene_character_object_test, a_walk_to_where_the_walker_stands_ends_in_one_step)
{
    c_scene_path_node* a = node(0.0f, 0.0f);
    c_scene_path_node* b = node(10.0f, 0.0f);
    link(a, b);
    c_scene_character_object* walker = character(a, C_SCENE_CHARACTER_BRASK);
    walker->playable = true;
    // At rest on the node, then a click a hair beside it.
    walker->walk_to({0.2f, 0.0f, 0.0f});
    // walk_to() decides at once that there is nothing to walk, before any step has run.
    EXPECT_FALSE(walker->moving);
    // The limit of 2 keeps the wait short, so a walk that sets off after all is caught by the
    // checks below.
    step_until([&] { return walker->action == C_SCENE_CHARACTER_ACTION_NONE; }, 2);
    EXPECT_EQ(C_SCENE_CHARACTER_MOTION_STANDING, walker->motion);
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_NONE, walker->action);
}

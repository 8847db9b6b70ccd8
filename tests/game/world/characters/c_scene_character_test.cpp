/*
 * Exercises the characters of a scene through short staged worlds: each test places figures on
 * path nodes, drives them with step, step_one or a direct call such as trace_shots or kill, and
 * reads back the state left on them. The areas covered are threat and crouching, shots, death,
 * torches, stub routes and level start, path changes, and the elements shown overhead. The
 * table-driven tests mostly rebuild the scene for each row, because figures left from an earlier
 * row would take part in the next. Several tests hang elements they own on a character through
 * bare pointers, so those pointers have to be cleared before the elements die. The expected
 * numbers are exact step counts and distances, so a change in the order of work within a step
 * shows up here.
 */
#include "tests/game/world/characters/c_scene_character_fixture.h"
#include "tests/game/world/c_scene_level_fixture.h"
#include "game/play/c_scene_ui_button_chat.h"
#include "game/play/c_scene_ui_resources.h"
#include "tests/engine/app/draw_recorder_fixture.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/play/c_scene_ui_element_warning_bar.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {



} // namespace

// Follows one party member and one guard through the two sources of threat: the party's crouch
// timer, which gives level 1, and a guard's own alert level, which gives 2. Each source has a hold
// of 300 steps after it ends.
TEST_F(c_scene_character_test, the_threat_level_follows_the_crouch_timers_and_the_alerted_guards)
{
    // At 500 units this node is far outside the crouch range, so moving the guard here ends the
    // contact in one go.
    c_scene_path_node* far_away = node(500.0f, 0.0f);
    c_scene_character_object* party = character(node(0.0f, 0.0f), C_SCENE_CHARACTER_BRASK);
    c_scene_character_object* guard = character(node(5.0f, 0.0f), C_SCENE_CHARACTER_GUARD);

    // The timer is set at the end of the first step; the level rises from the next.
    step();
    // The level is still 0 here because it is worked out from the timer of the step before; the
    // five steps below then see level 1.
    EXPECT_EQ(200, party->crouch_timer);
    EXPECT_EQ(0, scene.characters.threat_level);
    for (int i = 0; i < 5; ++i) {
        step();
        // The timer is set back to 200 on each step the guard is near, so it does not start to run
        // down until he leaves.
        EXPECT_EQ(200, party->crouch_timer);
        EXPECT_EQ(1, scene.characters.threat_level);
    }

    // The guard walks off: 200 steps of timer, then 300 of hold.
    guard->walker.node = far_away;
    // Node and position are changed together, so the guard does not stand at one place on the path
    // network and another in the world.
    guard->position = far_away->position;
    int steps_at_1 = 0;
    // The bound of 1000 ends the loop if the level never falls, so a failure shows as a wrong
    // count and not as a hang.
    while (scene.characters.threat_level == 1 && steps_at_1 < 1000) {
        step();
        ++steps_at_1;
    }
    EXPECT_EQ(0, party->crouch_timer);
    // The 500 steps are the 200 in which the timer runs from 200 to 0 and the 300 for which the
    // level is held afterwards.
    EXPECT_EQ(500, steps_at_1);

    // A guard whose alert level is up holds 2, but only while guard steps run.
    // Suspicious guards stay so only while investigating.
    guard->alert_level = 1;
    guard->investigate(far_away->position, false);
    // The same alerted guard is stepped first without and then with guard steps: his alert level
    // raises the threat in the second call and not in the first.
    step(1, false);
    EXPECT_EQ(0, scene.characters.threat_level);
    step(1, true);
    EXPECT_EQ(2, scene.characters.threat_level);
    guard->alert_level = 0;
    // The hold is pinned to the step: after 299 steps the level is still 2 and the 300th drops it.
    // It goes straight to 0 and not through 1, since the party's crouch timer ran out earlier.
    step(299, true);
    EXPECT_EQ(2, scene.characters.threat_level);
    step(1, true);
    EXPECT_EQ(0, scene.characters.threat_level);
}

TEST_F(c_scene_character_test, only_living_guards_and_their_allies_make_the_party_crouch)
{
    // The first two rows bracket the range: squared distance 119 sets the timer, while x = 11
    // gives 121 and does not. The other rows stand at distance 1, so their result depends on who
    // the figure is and not on where.
    struct near_case {
        const char* what;
        int32_t type;
        bool dead;
        float x;
        int32_t timer;
    } cases[] = {
        {"a guard at squared distance 119", C_SCENE_CHARACTER_GUARD, false, std::sqrt(119.0f), 200},
        {"a guard at squared distance 121", C_SCENE_CHARACTER_GUARD, false, 11.0f, 0},
        {"a dead guard", C_SCENE_CHARACTER_GUARD, true, 1.0f, 0},
        {"a passenger (faction 1)", C_SCENE_CHARACTER_PASSENGER, false, 1.0f, 200},
        {"a bystander", C_SCENE_CHARACTER_BELLHOP, false, 1.0f, 0},
        {"another party member", C_SCENE_CHARACTER_TOBEL, false, 1.0f, 0},
    };
    for (const near_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing drops the figures of the previous row; a living guard left over from the first
        // one would set the timer in the rows that expect 0.
        scene.clear(context());
        c_scene_character_object* party = character(node(0.0f, 0.0f), C_SCENE_CHARACTER_LIRENNE);
        c_scene_character_object* other = character(node(c.x, 0.0f), c.type);
        // The flag is set directly, without kill, so the row tests the flag by itself and not the
        // other effects of a death.
        other->dead = c.dead;
        step();
        EXPECT_EQ(c.timer, party->crouch_timer);
    }
}

// Calls trace_shots directly with a single shot toward +x, so no step moves anyone between placing
// the figures and reading who fell.
TEST_F(c_scene_character_test, a_shot_kills_the_character_it_meets_first_or_the_one_at_point_blank)
{
    // The x and y are the place of the target's path node. A row may start a target off dead to
    // show that the shot passes on to the next one.
    struct target {
        float x;
        float y;
        int32_t type;
        bool dead;
    };
    // Two measures compete in these rows. In the third the muzzle is at x = 5 while the shooter
    // stands at 0: the first target is 0.5 from the shooter, the second 0.3 beyond the muzzle, and
    // the second falls. The range ends just past 15, as 15.0005 hits and 15.01 does not. A level
    // shot at height 1.811 clears a figure whose feet are at 0.
    struct shot_case {
        const char* what;
        mm_vec3 origin;
        std::vector<target> targets;
        // A target that was dead from the start is expected to be dead at the end as well, so this
        // index names the one newly killed.
        int killed; // index into targets, -1 for none
        bool wall;
    } cases[] = {
        {"the nearer of two along the line", {0, 1, 0}, {{8, 0, 0, false}, {4, 0, 0, false}}, 1, false},
        {"a point-blank victim over an earlier nearer one",
         {0, 1, 0},
         {{0.7f, 0, 0, false}, {0.4f, 0, 0, false}},
         1,
         false},
        {"a later character met nearer than the point-blank one",
         {5, 1, 0},
         {{0.5f, 0, 0, false}, {5.3f, 0, 0, false}},
         1,
         false},
        {"15.0005 along x still hits", {0, 1, 0}, {{15.0005f, 0, 0, false}}, 0, false},
        {"15.01 along x misses", {0, 1, 0}, {{15.01f, 0, 0, false}}, -1, false},
        {"over a head", {0, 1.81f + 0.001f, 0}, {{5, 0, 0, false}}, -1, false},
        {"a box in between", {0, 1, 0}, {{10, 0, 0, false}}, -1, true},
        {"the shooter's own faction is skipped",
         {0, 1, 0},
         {{3, 0, C_SCENE_CHARACTER_TOBEL, false}, {6, 0, 0, false}},
         1,
         false},
        {"the dead are skipped", {0, 1, 0}, {{3, 0, 0, true}, {6, 0, 0, false}}, 1, false},
    };
    for (const shot_case& c : cases) {
        SCOPED_TRACE(c.what);
        scene.clear(context());
        // The shooter is a party member, which is why a Tobel in the line of fire is passed and
        // the figure behind him is hit.
        c_scene_character_object* shooter = character(node(0.0f, 0.0f), C_SCENE_CHARACTER_BRASK);
        std::vector<c_scene_character_object*> targets;
        for (const target& t : c.targets) {
            targets.push_back(character(node(t.x, t.y), t.type));
            targets.back()->dead = t.dead;
        }
        if (c.wall) {
            mm_transform at;
            at.position = {5.0f, 1.0f, 0.0f};
            // The sizes are half extents, so the box covers x from 4 to 6 and y from 0 to 2. It
            // thus crosses the shot's height of 1 and lies before the target at x = 10.
            scene.physics.add_box(0.0f, {1.0f, 1.0f, 1.0f}, at);
        }
        c_scene_shot_list list;
        c_scene_shot* shot = list.add();
        shot->shooter = shooter;
        shot->origin = c.origin;
        shot->direction = {1.0f, 0.0f, 0.0f};
        scene.characters.trace_shots(context(), &scene, &scene.audio, list);
        for (size_t i = 0; i < targets.size(); ++i)
            EXPECT_EQ(int(i) == c.killed || c.targets[i].dead, targets[i]->dead) << "target " << i;
        // The shooter stands at or near the start of his own line in most rows, so he is the first
        // figure a missing exclusion would fell.
        EXPECT_FALSE(shooter->dead);
    }
}

// Two shots of one step along the same line: the first fells whoever stood
// before the figure, so the second meets the figure first. A guard's shot
// spends itself on a needed figure outside the party; a needed member of
// the party, whom guards hunt, falls to it, and a party member's shot
// spares nobody.
TEST_F(c_scene_character_test, a_guards_shot_never_kills_a_needed_figure_outside_the_party)
{
    // One row changes who fires, who the figure is or whether he is needed, against the first row,
    // so each outcome can be traced to a single rule.
    struct needed_case {
        const char* what;
        int32_t shooter_type;
        int32_t in_front_type;
        int32_t figure_type;
        bool needed;
        bool killed;
    } cases[] = {
        {"a guard's, needed", C_SCENE_CHARACTER_BODYGUARD, C_SCENE_CHARACTER_BRASK, C_SCENE_CHARACTER_KOVRIN, true,
         false},
        {"a guard's, not needed", C_SCENE_CHARACTER_BODYGUARD, C_SCENE_CHARACTER_BRASK, C_SCENE_CHARACTER_KOVRIN,
         false, true},
        {"a guard's, a needed member", C_SCENE_CHARACTER_BODYGUARD, C_SCENE_CHARACTER_BRASK,
         C_SCENE_CHARACTER_LIRENNE, true, true},
        {"a member's, needed", C_SCENE_CHARACTER_LIRENNE, C_SCENE_CHARACTER_GUARD, C_SCENE_CHARACTER_KOVRIN, true,
         true},
    };
    for (const needed_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The party may still list the figure of an earlier row, so it is emptied before clear
        // drops that figure from the scene.
        party.remove_all();
        scene.clear(context());
        c_scene_character_object* first = character(node(0.0f, 0.0f), c.shooter_type);
        // He stands 1.5 behind the first shooter on the same line. His shot has to pass the first
        // man, which it does because both are of one faction.
        c_scene_character_object* second = character(node(-1.5f, 0.0f), c.shooter_type);
        c_scene_character_object* in_front = character(node(3.0f, 0.0f), c.in_front_type);
        c_scene_character_object* figure = character(node(6.0f, 0.0f), c.figure_type);
        figure->needed = c.needed;
        // Being needed and being in the party are separate facts. This row gives the figure both,
        // and membership is what lets a guard's shot kill him.
        if (c.figure_type == C_SCENE_CHARACTER_LIRENNE)
            party.add(figure);
        c_scene_shot_list list;
        // Both shots go into one list, and its order matters: the first kills the figure at x = 3,
        // so the second finds him dead and goes on to the one at x = 6.
        for (c_scene_character_object* shooter : {first, second}) {
            c_scene_shot* shot = list.add();
            shot->shooter = shooter;
            shot->origin = shooter->position + mm_vec3{0.0f, 1.0f, 0.0f};
            shot->direction = {1.0f, 0.0f, 0.0f};
        }
        scene.characters.trace_shots(context(), &scene, &scene.audio, list);
        // This must hold for the other check to mean anything: if the front figure were alive, the
        // second shot would have stopped at him and never reached the figure behind.
        EXPECT_TRUE(in_front->dead);
        EXPECT_EQ(c.killed, figure->dead);
    }
}

// Who a shot meets, for a guard's and a member's: a shooter at the origin
// fires from a muzzle 0.5 ahead of him at chest height, both ways along x;
// around him stand a figure he may shoot (a member for a guard, a guard
// for a member) and the story's needed figures, at every side and
// distance within and past 1.0. A shot meets nobody behind its shooter or
// beside him away from where it goes; a figure too near for the line from
// the muzzle is met only ahead of him at the shot's height; and a guard's
// shot passes a needed figure outside the party, so the one behind him
// falls, while a member's shot stops at him.
TEST_F(c_scene_character_test, a_shot_meets_first_who_stands_ahead_where_it_goes_and_a_guards_passes_whom_guards_spare)
{
    enum kind { MARK, NEEDED, NEEDED_MEMBER };
    // The place is given for a shot toward +x, and x is mirrored for the other way, so one row
    // covers both directions.
    struct figure {
        kind who;
        mm_vec3 at; // for a shot toward +x
    };
    // Height decides two of the close rows. The muzzle is at 1.4; a figure at y = -0.9 has his
    // head at about 0.91, below the shot, while one at y = 0.9 spans the shot's height and is hit.
    // Depth is judged by nearness: {0.4, 0, 0.8} is about 0.89 from the shooter and ahead of him,
    // so he is hit although the line passes 0.8 beside him.
    struct shot_case {
        const char* what;
        std::vector<figure> figures;
        int by_guard; // the index of the victim of a guard's shot, -1 none
        // In the last row the two columns swap: the needed member is on the member's own side, so
        // that shot passes him and fells the mark (1), while a guard's shot kills him (0).
        int by_member; // and of a member's
    } cases[] = {
        {"behind within 1.0", {{MARK, {-0.5f, 0, 0}}}, -1, -1},
        {"behind at 0.9", {{MARK, {-0.9f, 0, 0}}}, -1, -1},
        {"behind past 1.0", {{MARK, {-1.5f, 0, 0}}}, -1, -1},
        {"between him and the muzzle", {{MARK, {0.3f, 0, 0}}}, 0, 0},
        {"ahead at 0.9", {{MARK, {0.9f, 0, 0}}}, 0, 0},
        {"ahead past 1.0", {{MARK, {1.5f, 0, 0}}}, 0, 0},
        {"ahead at 14", {{MARK, {14.0f, 0, 0}}}, 0, 0},
        {"beside in depth within 1.0", {{MARK, {0.0f, 0, 0.8f}}}, -1, -1},
        {"a step below within 1.0, ahead", {{MARK, {0.3f, -0.9f, 0}}}, -1, -1},
        {"a step above within 1.0, ahead", {{MARK, {0.3f, 0.9f, 0}}}, 0, 0},
        {"ahead in depth within 1.0", {{MARK, {0.4f, 0, 0.8f}}}, 0, 0},
        {"behind within 1.0 and one ahead", {{MARK, {-0.6f, 0, 0}}, {MARK, {4.0f, 0, 0}}}, 1, 1},
        {"needed before the mark", {{NEEDED, {1.5f, 0, 0}}, {MARK, {3.0f, 0, 0}}}, 1, 0},
        {"needed right beside the mark, nearer", {{NEEDED, {2.7f, 0, 0}}, {MARK, {3.0f, 0, 0}}}, 1, 0},
        {"needed behind the mark", {{MARK, {3.0f, 0, 0}}, {NEEDED, {4.5f, 0, 0}}}, 0, 0},
        {"needed behind the shooter within 1.0", {{NEEDED, {-0.65f, 0, 0}}, {MARK, {3.0f, 0, 0}}}, 1, 1},
        {"needed behind the shooter at 0.9", {{NEEDED, {-0.9f, 0, 0}}, {MARK, {3.0f, 0, 0}}}, 1, 1},
        {"needed ahead within 1.0", {{NEEDED, {0.4f, 0, 0}}, {MARK, {3.0f, 0, 0}}}, 1, 0},
        {"needed alone ahead", {{NEEDED, {2.0f, 0, 0}}}, -1, 0},
        {"a needed member before the mark", {{NEEDED_MEMBER, {1.5f, 0, 0}}, {MARK, {3.0f, 0, 0}}}, 0, 1},
    };
    for (const shot_case& c : cases) {
        for (bool by_guard : {true, false}) {
            for (float way : {1.0f, -1.0f}) {
                SCOPED_TRACE(testing::Message() << c.what << (by_guard ? ", a guard's shot" : ", a member's shot")
                                                << (way > 0 ? " toward +x" : " toward -x"));
                // Each row runs four times, for two shooters and two directions, and every run
                // needs an empty party and scene so that no figure of the last run stands in the
                // line.
                party.remove_all();
                scene.clear(context());
                const int32_t shooter_type = by_guard ? C_SCENE_CHARACTER_BODYGUARD : C_SCENE_CHARACTER_BRASK;
                c_scene_character_object* shooter = character(node(0.0f, 0.0f), shooter_type);
                // A guard's shot is fired by someone outside the party, so the shooter joins it
                // only in the member's runs.
                if (!by_guard)
                    party.add(shooter);
                std::vector<c_scene_character_object*> figures;
                for (const figure& f : c.figures) {
                    // The default type stands for NEEDED, a figure outside the party. A MARK takes
                    // whichever type is an enemy of this run's shooter, so the same row serves
                    // both.
                    int32_t type = C_SCENE_CHARACTER_KOVRIN;
                    if (f.who == MARK)
                        type = by_guard ? C_SCENE_CHARACTER_LIRENNE : C_SCENE_CHARACTER_GUARD;
                    else if (f.who == NEEDED_MEMBER)
                        type = C_SCENE_CHARACTER_LIRENNE;
                    c_scene_character_object* made = character(node(way * f.at.x, f.at.y), type);
                    // The node is made from x and y alone, so depth is set on the figure itself.
                    // No step runs before the trace, and the value is still there when the shot is
                    // traced.
                    made->position.z = f.at.z;
                    made->needed = f.who != MARK;
                    // Membership follows the faction the type gives, so this adds the needed
                    // members and also the marks of a guard's shot, who are party types.
                    if (made->faction == c_scene_faction::party)
                        party.add(made);
                    figures.push_back(made);
                }
                c_scene_shot_list list;
                c_scene_shot* shot = list.add();
                shot->shooter = shooter;
                // The muzzle is 0.5 ahead of the shooter in the direction of fire. A figure at 0.3
                // is therefore behind the muzzle but ahead of the shooter, the case a trace of the
                // line alone would miss.
                shot->origin = {way * 0.5f, 1.4f, 0.0f};
                shot->direction = {way, 0.0f, 0.0f};
                scene.characters.trace_shots(context(), &scene, &scene.audio, list);
                const int victim = by_guard ? c.by_guard : c.by_member;
                for (size_t i = 0; i < figures.size(); ++i)
                    EXPECT_EQ(int(i) == victim, figures[i]->dead) << "figure " << i;
                EXPECT_FALSE(shooter->dead);
            }
        }
    }
}

// Follows a dead body over a 45 degree slope and then over level ground, checking the pose, the
// link it slides on and the distance covered.
TEST_F(c_scene_character_test, a_body_turns_to_its_death_pose_and_slides_down_slopes_for_120_steps)
{
    c_scene_path_node* low = node(0.0f, 0.0f);
    c_scene_path_node* high = node(10.0f, 10.0f);
    c_scene_path_link* up = link(low, high);
    c_scene_character_object* body = character(low);
    // The body starts halfway along a link that climbs, so it has to be turned round before it can
    // slide down.
    body->walker.link = up;
    body->walker.fraction = 0.5f;
    body->kill(context(), &scene.audio);
    // Starting this close to the end lets two steps show both results: 62000 + 1800 = 63800, and
    // the next 1800 would give 65600, past the 16-bit limit, so the phase stops at 0xFFFF instead
    // of wrapping to the start of the pose.
    body->visual.phase = 62000;

    step();
    EXPECT_EQ(C_SCENE_CHARACTER_ANIM_DEATH, body->visual.anim_state);
    EXPECT_EQ(C_SCENE_PATH_LINK_FALLING, body->walker.link->kind);
    EXPECT_EQ(63800, body->visual.phase);
    step();
    EXPECT_EQ(0xFFFF, body->visual.phase);
    // With the two steps above this makes 120, the whole length of the slide.
    step(118);
    EXPECT_EQ(120, body->death_frames);
    // Turned onto the falling link at once, then 0.05 x sin 45 a step.
    const float slid = 120 * 0.05f * std::sin(3.14159265f / 4.0f);
    // The link is about 14.14 long, so its middle is about 7.07 from the low end. The slide takes
    // off 120 x 0.05 x 0.707 = 4.24, leaving 2.83 along the slope, which is 2.0 in both x and y.
    const float along = 5.0f * std::sqrt(2.0f) - slid;
    EXPECT_NEAR(along / std::sqrt(2.0f), body->position.x, 1e-3f);
    EXPECT_NEAR(along / std::sqrt(2.0f), body->position.y, 1e-3f);
    const mm_vec3 resting = body->position;
    // Fifty more steps must change nothing: the slide has ended and the pose stays on its last
    // frame. The position is compared exactly, so even a tiny drift fails.
    step(50);
    EXPECT_EQ(resting.x, body->position.x);
    EXPECT_EQ(0xFFFF, body->visual.phase);

    // On level ground a body stays where it fell.
    c_scene_path_node* a = node(20.0f, 0.0f);
    c_scene_path_link* flat = link(a, node(30.0f, 0.0f));
    c_scene_character_object* other = character(a);
    other->walker.link = flat;
    other->walker.fraction = 0.5f;
    other->kill(context(), &scene.audio);
    step(130);
    // The compare is exact because on a flat link nothing may be added to the fraction at all,
    // even over more than the 120 steps a slide lasts.
    EXPECT_EQ(0.5f, other->walker.fraction);
    EXPECT_FLOAT_EQ(25.0f, other->position.x);
}

// Kills one victim of each listed type and counts the sounds logged. The types -1 and 99 are there
// to show that a type outside the known ones still falls and gives no voice.
TEST_F(c_scene_character_test, kill_plays_a_fall_and_the_pain_voice_of_the_types_that_have_one)
{
    struct kill_case {
        int32_t type;
        int pain;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 0}, {6, 1}, {7, 0}, {12, 0}, {-1, 0}, {99, 0}};
    c_scene_path_node* at = node(0.0f, 0.0f);
    for (const kill_case& c : cases) {
        SCOPED_TRACE(c.type);
        c_scene_character_object* victim = character(at, c.type);
        victim->action = C_SCENE_CHARACTER_ACTION_PATROL;
        victim->kill(context(), &scene.audio);
        // Taking the log also empties it, so each row counts the sounds of its own kill; otherwise
        // the falls would add up from row to row.
        std::vector<std::string> calls = sound_log.take();
        int falls = 0;
        int pains = 0;
        for (const std::string& call : calls) {
            // Each condition adds 0 or 1. The entry must begin with "play ", so a log line that
            // merely mentions the sound in another kind of call is not counted.
            falls += call.find("play ") == 0 && call.find("bodyfall") != std::string::npos;
            pains += call.find("play ") == 0 && call.find("vo_pain") != std::string::npos;
        }
        EXPECT_EQ(1, falls);
        EXPECT_EQ(c.pain, pains);
        EXPECT_TRUE(victim->dead);
        EXPECT_EQ(C_SCENE_CHARACTER_ACTION_NONE, victim->action);
    }
}

// Kills an attacker in the middle of a choke and checks both ends of the link between the two:
// what hung over the attacker is dismissed, and the victim lives on and comes to where he fell.
TEST_F(c_scene_character_test, kill_hides_the_marks_overhead_and_frees_a_victim_who_then_waits_at_the_attacker)
{
    // The test owns both elements. The attacker holds bare pointers, which kill sets to null after
    // marking the elements finished, so they can be destroyed here without leaving him a stale
    // pointer.
    std::unique_ptr<c_scene_ui_element_multibox> box(new c_scene_ui_element_multibox);
    std::unique_ptr<c_scene_ui_element_warning_bar> bar(new c_scene_ui_element_warning_bar);
    c_scene_path_node* a = line(0.0f, 0.0f, 4);
    c_scene_character_object* attacker = character(a, C_SCENE_CHARACTER_BRASK);
    c_scene_character_object* victim = character(a->links[0]->target, C_SCENE_CHARACTER_GUARD);
    attacker->overhead_element = box.get();
    attacker->warning_bar = bar.get();

    step();
    // The step places the elements over the character's feet, at y = 0 here: the box 0.2 up and
    // the warning bar 2.2 up.
    EXPECT_FLOAT_EQ(0.2f, box->transform.position.y);
    EXPECT_FLOAT_EQ(2.2f, bar->transform.position.y);

    attacker->take_down(victim);
    step(5);
    // The rest depends on the choke being under way, so the test stops here if the hold was not
    // reached in five steps.
    ASSERT_EQ(C_SCENE_CHARACTER_MOTION_CHOKED, victim->motion);
    EXPECT_EQ(attacker->walker.node, victim->walker.node);

    attacker->kill(context(), &scene.audio);
    EXPECT_TRUE(box->is_finished);
    EXPECT_TRUE(bar->is_finished);
    EXPECT_EQ(nullptr, attacker->overhead_element);
    EXPECT_EQ(nullptr, attacker->warning_bar);
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_GO_AND_WAIT, victim->action);
    EXPECT_EQ(attacker->position.x, victim->action_target.x);
    EXPECT_NE(C_SCENE_CHARACTER_MOTION_CHOKED, victim->motion);
    EXPECT_EQ(10, victim->think_delay);
    EXPECT_FALSE(victim->walking_pace);
    // The 200 steps give a choke that was not broken off time to finish; the victim must still be
    // alive and the count of choked guards still 0.
    step(200);
    EXPECT_FALSE(victim->dead);
    EXPECT_EQ(0, app_data.save_data.stats_guards_choked);
    // A killed character stays in the list.
    EXPECT_EQ(2u, scene.characters.objects.count());
}

TEST_F(c_scene_character_test, the_torch_lights_one_pair_and_hands_it_back)
{
    c_scene_character_object* guard = character(node(0.0f, 0.0f));
    guard->set_torch(context(), &scene.lights, true);
    // Lighting a lit torch must add nothing: the lists below still hold one spot and one glow, the
    // same ones the guard points to.
    guard->set_torch(context(), &scene.lights, true);
    ASSERT_EQ(1u, scene.lights.spots.count());
    ASSERT_EQ(1u, scene.lights.omnis.count());
    ASSERT_EQ(scene.lights.spots.head()->payload, guard->torch_spot);
    ASSERT_EQ(scene.lights.omnis.head()->payload, guard->torch_glow);
    EXPECT_EQ(18.0f, guard->torch_spot->range);
    EXPECT_EQ(8.0f, guard->torch_spot->intensity);
    // Row 2 of the rotation is the direction of the beam, here +x as the guard faces; after he
    // turns round it is -x and row 0 changes sign with it.
    EXPECT_EQ(1.0f, guard->torch_spot->camera.rotation.rows[2].x);
    EXPECT_EQ(-1.0f, guard->torch_spot->camera.rotation.rows[0].z);
    EXPECT_EQ(2.0f, guard->torch_glow->range);
    EXPECT_EQ(6.0f, guard->torch_glow->intensity);
    EXPECT_FALSE(guard->torch_glow->volume);

    // Turning round swings the beam to -x.
    guard->turn_around();
    EXPECT_NEAR(-1.0f, guard->torch_spot->camera.rotation.rows[2].x, 1e-6f);
    EXPECT_NEAR(1.0f, guard->torch_spot->camera.rotation.rows[0].z, 1e-6f);

    // Switching off takes both lights out of the scene and clears the guard's pointers to them, so
    // nothing is left pointing at a removed light.
    guard->set_torch(context(), &scene.lights, false);
    EXPECT_EQ(0u, scene.lights.spots.count());
    EXPECT_EQ(0u, scene.lights.omnis.count());
    EXPECT_EQ(nullptr, guard->torch_spot);
    EXPECT_EQ(nullptr, guard->torch_glow);
    EXPECT_FALSE(guard->torch_on);
}

TEST_F(c_scene_character_test, a_lit_torch_throws_its_spot_three_quarters_of_the_way_to_what_stops_the_beam)
{
    c_scene_character_object* guard = character(node(0.0f, 0.0f));
    guard->set_torch(context(), &scene.lights, true);
    // Steps this guard alone and leaves the stimuli in place, which is why the second call below
    // finds two spots and not one.
    step_one(guard);
    ASSERT_EQ(1u, scene.noise.torch_spots.count());
    // The beam starts at x = 1 and reaches 18 with nothing in its way, so the spot is at 1 + 13.5
    // = 14.5.
    EXPECT_FLOAT_EQ(1.0f + 0.75f * 18.0f, scene.noise.torch_spots[0].point.x);
    EXPECT_FLOAT_EQ(2.0f, scene.noise.torch_spots[0].point.y);
    EXPECT_EQ(c_scene_faction::guards, scene.noise.torch_spots[0].faction);

    mm_transform at;
    at.position = {9.0f, 2.0f, 0.0f};
    // The half extent of 1 puts the near face of the box at x = 8, 7 from the start of the beam,
    // so the spot moves in to 1 + 5.25 = 6.25.
    scene.physics.add_box(0.0f, {1.0f, 1.0f, 1.0f}, at);
    step_one(guard);
    ASSERT_EQ(2u, scene.noise.torch_spots.count());
    EXPECT_NEAR(1.0f + 0.75f * 7.0f, scene.noise.torch_spots[1].point.x, 1e-3f);

    // The world step empties the stimuli; a body throws no light.
    step();
    EXPECT_EQ(0u, scene.noise.torch_spots.count());
    guard->kill(context(), &scene.audio);
    step_one(guard);
    EXPECT_EQ(0u, scene.noise.torch_spots.count());
}

// Stubs keep a pointer to their route in memory and an index for the saved form. Both conversions
// are checked, with the number of routes serving as the index that means no route.
TEST_F(c_scene_character_test, stub_routes_become_indices_and_back_also_without_routes)
{
    // Takes up index 0, so the index 1 expected of the second route cannot be mistaken for a value
    // that was never set.
    c_scene_route_object* first = route({{{1, 0, 0}, 0.0f}});
    c_scene_route_object* second = route({{{2, 0, 0}, 0.0f}});
    // This route is never added to the scene, so the search cannot find it and b is treated like a
    // stub with no route.
    c_scene_route_object stray;
    c_scene_character_stub* a = scene.characters.add_stub(0, 0, 0);
    c_scene_character_stub* b = scene.characters.add_stub(1, 0, 0);
    c_scene_character_stub* c = scene.characters.add_stub(2, 0, 0);
    a->route = second;
    b->route = &stray;
    c->route = nullptr;
    scene.characters.index_stub_routes(scene.routes);
    EXPECT_EQ(1, a->route_index);
    // There are two routes, with indices 0 and 1. The 2 is one past the last, and resolving it
    // gives null.
    EXPECT_EQ(2, b->route_index);
    EXPECT_EQ(2, c->route_index);
    scene.characters.resolve_stub_routes(scene.routes);
    EXPECT_EQ(second, a->route);
    EXPECT_EQ(nullptr, b->route);
    EXPECT_EQ(nullptr, c->route);
    (void)first;

    scene.routes.routes.delete_all();
    // The routes were just deleted, so the pointers to them are cleared before anything can use
    // them. The stub b needs no such care, as resolving already left it null.
    a->route = second = nullptr;
    // A leftover index is planted to show that indexing overwrites it. With no routes the count is
    // 0, so 0 now stands for no route and still resolves to null.
    a->route_index = -3;
    scene.characters.index_stub_routes(scene.routes);
    EXPECT_EQ(0, a->route_index);
    EXPECT_EQ(0, b->route_index);
    scene.characters.resolve_stub_routes(scene.routes);
    EXPECT_EQ(nullptr, a->route);
    EXPECT_EQ(nullptr, b->route);
}

TEST_F(c_scene_character_test, find_names_the_first_match_and_reports_a_miss_only_when_asked)
{
    c_scene_path_node* at = node(0.0f, 0.0f);
    c_scene_character_object* first = character(at, 0, "brask");
    character(at, 0, "brask");
    character(at, 0, "tobel");
    // The output is captured across all three calls, so the single line expected afterwards also
    // proves that the miss with false printed nothing.
    testing::internal::CaptureStdout();
    EXPECT_EQ(first, scene.characters.find("brask", true));
    // A part of a name is no match, nor is a name that differs in case, as the next call shows.
    EXPECT_EQ(nullptr, scene.characters.find("bras", false));
    EXPECT_EQ(nullptr, scene.characters.find("Brask", true));
    EXPECT_EQ("c_scene_character : unable to find character \"Brask\"\n", testing::internal::GetCapturedStdout());

    // Without a node no character is made and the list does not grow: the count stays at the three
    // made above.
    EXPECT_EQ(nullptr, scene.characters.create(nullptr));
    EXPECT_EQ(3u, scene.characters.objects.count());
    c_scene_character_object* made = scene.characters.objects.head()->payload;
    EXPECT_EQ(at, made->walker.node);
    EXPECT_TRUE(made->walker.facing);
    EXPECT_FALSE(made->playable);
    EXPECT_EQ(c_scene_faction::guards, c_scene_character_object().faction);
    EXPECT_EQ(1.0f, made->speed_multiplier);
    EXPECT_EQ(1.0f, made->noise_multiplier);

    mm_string name = "crate";
    c_scene_entity_object* entity = scene.entities.add_entity(name, 1.0f, 2.0f, 3.0f);
    // The caller's string is changed after the call to show that the entity keeps its own copy of
    // the name.
    name.assign("other");
    EXPECT_STREQ("crate", entity->name.data());
    EXPECT_EQ(3.0f, entity->position.z);
    EXPECT_EQ(nullptr, entity->element);
    scene.clear(context());
    EXPECT_EQ(0u, scene.entities.entities.count());
    EXPECT_EQ(0u, scene.characters.objects.count());
}

// Cuts a link while one character is walking on it and another has it in his plan but has not set
// out, then checks that both reach the goal by the other way.
TEST_F(c_scene_character_test, walkers_and_plans_on_an_unlinked_pair_move_off_it_and_plan_again)
{
    // a - b - c along x, with a detour a - d - b above.
    c_scene_path_node* a = node(0.0f, 0.0f);
    c_scene_path_node* b = node(4.0f, 0.0f);
    c_scene_path_node* c = node(8.0f, 0.0f);
    // The detour is about 4.12 long against 4 for the direct link, so plans use the direct link as
    // long as it exists.
    c_scene_path_node* d = node(2.0f, 0.5f);
    c_scene_path_link* ab = link(a, b);
    // Kept now because the cut takes the pair out of the network. Afterwards both pointers are
    // compared with the plans but not followed.
    c_scene_path_link* ba = ab->opposite;
    link(b, c);
    link(a, d);
    link(d, b);
    c_scene_character_object* walker = character(a);
    c_scene_character_object* planner = character(a);
    walker->walk_to(c->position);
    // Ten steps bring the walker onto the link but not across it. The planner gets his goal only
    // after them, so he is still at node a when the link is cut.
    step(10);
    ASSERT_NE(nullptr, walker->walker.link);
    ASSERT_EQ(b, walker->walker.link->target);
    planner->walk_to(c->position);

    scene.paths.unlink_nodes(a, b);
    EXPECT_EQ(nullptr, walker->walker.link);
    // A walker on a cut link goes back to the node he came from, from which the detour can still
    // be reached.
    EXPECT_EQ(a, walker->walker.node);
    EXPECT_EQ(C_SCENE_CHARACTER_MOTION_GOING, walker->motion);
    for (c_scene_character_object* who : {walker, planner}) {
        // Both must still be on their way with a plan that uses neither direction of the cut pair.
        EXPECT_TRUE(who->moving);
        for (uint32_t i = 0; i < who->route_plan.count(); ++i) {
            EXPECT_NE(ab, who->route_plan[i]);
            EXPECT_NE(ba, who->route_plan[i]);
        }
    }

    step(600);
    EXPECT_EQ(C_SCENE_CHARACTER_MOTION_STANDING, walker->motion);
    EXPECT_NEAR(8.0f, walker->position.x, 0.5f);
    EXPECT_NEAR(8.0f, planner->position.x, 0.5f);

    // A walker standing on a node the editor removes is taken off the network.
    scene.paths.remove_node(c);
    EXPECT_EQ(nullptr, walker->walker.node);
    // With no node there is nowhere to plan from, so the order must leave him off the network and
    // not fail.
    walker->walk_to(a->position);
    step(10);
    EXPECT_EQ(nullptr, walker->walker.node);
}

namespace {

// What a game state does with the stubs when its level starts: each stub
// becomes a character at the nearest node, named and typed, on patrol when
// it has a route, its torch lit for faction 1.
void start_level(c_scene& scene, mm_context* context)
{
    for (mm_list<c_scene_character_stub*>::node* n = scene.characters.stubs.head(); n; n = n->next) {
        const c_scene_character_stub* stub = n->payload;
        c_scene_path_node* nearest = nullptr;
        float nearest_sq = 0.0f;
        for (uint32_t i = 0; i < scene.paths.nodes.count(); ++i) {
            const mm_vec3 d = scene.paths.nodes[i]->position - stub->position;
            const float sq = mm_vec3_dot(d, d);
            // The first node is taken whatever its distance, which also covers a position that is
            // not a number: every comparison with it is false, so the first node stays chosen. On
            // a tie the earlier node is kept.
            if (!nearest || sq < nearest_sq) {
                nearest = scene.paths.nodes[i];
                nearest_sq = sq;
            }
        }
        // In a level without nodes nearest is still null; create then makes no character and the
        // stub is passed over.
        c_scene_character_object* c = scene.characters.create(nearest);
        if (!c)
            continue;
        c->name = stub->name;
        c->type = stub->type;
        c->faction = c_scene_character_faction_of(stub->type);
        // A stub whose index matched no route has a null one here, so its character is left
        // without a patrol and its action stays 0.
        if (stub->route) {
            c->patrol_route = stub->route;
            c->start_patrol();
        }
        if (c->faction == c_scene_faction::guards)
            c->set_torch(context, &scene.lights, true);
    }
}

} // namespace

// Loads levels with damaged stubs, starts them with start_level, and runs and kills whatever was
// made. Besides the checks, it matters that every row gets to its end without a crash.
TEST_F(c_scene_character_test, characters_from_a_bad_level_are_made_and_stepped_without_harm)
{
    // Two nodes 6 apart, linked in both directions: the least on which a patrol can walk.
    const std::string network = "<paths><nodes><node><links><link target_id=\"1\" opposite_index=\"0\"/></links>"
                                "<position x=\"0\" y=\"0\" z=\"0\"/></node><node><links><link target_id=\"0\" "
                                "opposite_index=\"0\"/></links><position x=\"6\" y=\"0\" z=\"0\"/></node></nodes>"
                                "</paths>";
    // The two points lie at x = 5 and x = 1 between the nodes, with short waits, so a patrol can
    // get under way within the 300 steps below.
    const std::string routes = "<routes><routes><route><points><point wait=\"0.2\"><position x=\"5\" y=\"0\" "
                               "z=\"0\"/></point><point wait=\"0.1\"><position x=\"1\" y=\"0\" z=\"0\"/></point>"
                               "</points></route></routes></routes>";
    struct level_case {
        const char* what;
        std::string stubs;
        bool with_network;
        // When this is 0, as without path nodes, the faction and action of the row are not
        // checked, since there is no character to read them from.
        uint32_t made;
        c_scene_faction faction;
        int32_t action;
    } cases[] = {
        {"type -1", "<stub type=\"-1\" route_index=\"0\" name=\"a\"/>", true, 1, c_scene_faction::guards, 3},
        {"type 99", "<stub type=\"99\" route_index=\"0\" name=\"a\"/>", true, 1, c_scene_faction::guards, 3},
        {"a route index past the routes", "<stub type=\"0\" route_index=\"7\"/>", true, 1, c_scene_faction::guards, 0},
        {"a negative route index", "<stub type=\"0\" route_index=\"-7\"/>", true, 1, c_scene_faction::guards, 0},
        {"no path nodes", "<stub type=\"2\" route_index=\"0\"/>", false, 0, c_scene_faction::party, 0},
        {"a position that is not a number",
         "<stub type=\"4\" route_index=\"0\"><position x=\"nan\" y=\"nan\" z=\"nan\"/></stub>", true, 1,
         c_scene_faction::party, 3},
    };
    for (const level_case& c : cases) {
        SCOPED_TRACE(c.what);
        scene.clear(context());
        c_scene_load_text(context(), &scene, "bad/scene.xml",
                          "<scene>" + (c.with_network ? network : std::string()) + "<characters><stubs>" + c.stubs +
                              "</stubs></characters>" + routes + "</scene>");
        start_level(scene, context());
        ASSERT_EQ(c.made, scene.characters.objects.count());
        if (c.made) {
            c_scene_character_object* made = scene.characters.objects.head()->payload;
            EXPECT_EQ(c.faction, made->faction);
            EXPECT_EQ(c.action, made->action);
        }
        step(300, true);
        // Throws away the sounds of loading and walking, so the pain voices counted below come
        // from the kills.
        sound_log.take();
        for (mm_list<c_scene_character_object*>::node* n = scene.characters.objects.head(); n; n = n->next) {
            // Killing inside the loop is possible because a killed character stays in the list and
            // its node remains valid.
            n->payload->kill(context(), &scene.audio);
            if (n->payload->type != C_SCENE_CHARACTER_TOBEL) {
                EXPECT_EQ(0, sounds_named("vo_pain")) << "no pain voice for a guard or an unknown type";
            }
        }
        // The dead are stepped too, so that the handling of a body also runs for types outside the
        // known ones.
        step(5, true);
        scene.lights.clear(context());
    }
}

TEST_F(c_scene_character_test, the_editor_draws_picks_and_adds_stubs)
{
    c_scene_character_stub* a = scene.characters.add_stub(0, 0, 0);
    c_scene_character_stub* b = scene.characters.add_stub(4, 1, 0);
    EXPECT_EQ(0, b->type);
    EXPECT_EQ(nullptr, b->route);
    b->route = route({{{9, 1, 0}, 0.0f}});
    draw_recorder recorder;
    // The stubs are drawn through the current camera, so the recorder's has to be in place before
    // the call.
    unit.context.current_camera = &recorder.camera;
    scene.characters.draw_stubs(context(), b);
    // One upright line for each stub and one from b to the first point of its route. The stub
    // passed in is drawn in white, the other in its own colour, in list order.
    ASSERT_EQ(3u, recorder.lines.size());
    EXPECT_EQ(0xff00ffffu, recorder.lines[0].colour);
    EXPECT_EQ(2.0f, recorder.lines[0].to.y);
    EXPECT_EQ(0xffffffffu, recorder.lines[1].colour);
    EXPECT_EQ(0xff0000ffu, recorder.lines[2].colour);
    EXPECT_EQ(9.0f, recorder.lines[2].to.x);

    mm_segment ray;
    ray.start = {3.0f, 0.0f, -10.0f};
    ray.end = {3.0f, 0.0f, 10.0f};
    // The ray runs along z at x = 3, 1 away from b in x and 3 away from a, so b is the nearer.
    EXPECT_EQ(b, scene.characters.pick_stub(ray));
    ray.start.x = ray.end.x = 2.0f;
    EXPECT_EQ(a, scene.characters.pick_stub(ray)) << "the first keeps a tie";
    scene.characters.stubs.delete_all();
    EXPECT_EQ(nullptr, scene.characters.pick_stub(ray));
}

TEST_F(c_scene_character_test, keys_match_byte_for_byte_and_chat_buttons_need_an_overhead_element)
{
    c_scene_character_object* holder = character(node(0.0f, 0.0f), C_SCENE_CHARACTER_TOBEL);
    EXPECT_FALSE(holder->has_key("gate"));
    holder->add_key("gate");
    // A key added twice is stored twice; the count of 2 below rests on this.
    holder->add_key("gate");
    EXPECT_TRUE(holder->has_key("gate"));
    EXPECT_FALSE(holder->has_key("Gate"));
    EXPECT_FALSE(holder->has_key("gat"));
    EXPECT_EQ(2u, holder->keys.count());

    // With no element overhead there is nowhere to put a button, so the call gives null and adds
    // no chat state either; a state without its button would upset the count.
    EXPECT_EQ(nullptr, holder->add_chat_button(context(), nullptr));
    EXPECT_EQ(0u, holder->chat_states.count());
    c_scene_ui_resources resources;
    c_scene_ui_element_multibox box;
    box.resources = &resources;
    holder->overhead_element = &box;
    c_scene_ui_button_chat* button = holder->add_chat_button(context(), nullptr);
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(holder, button->character);
    EXPECT_EQ(1u, box.button_bar.buttons.count());
    ASSERT_EQ(1u, holder->chat_states.count());
    EXPECT_EQ(0, *holder->chat_states.head()->payload);
    // The box is a local and dies before the scene does, so the character must let go of it first.
    holder->overhead_element = nullptr;
}

// Sets awareness and action by hand for each row and reads the level after one step, so the rows
// do not depend on how a guard comes to be aware.
TEST_F(c_scene_character_test, the_warning_bar_shows_the_awareness_only_while_idle_or_patrolling)
{
    c_scene_ui_resources resources;
    c_scene_ui_element_warning_bar bar;
    bar.attach(context(), &resources);
    c_scene_character_object* guard = character(line(0.0f, 0.0f, 3));
    guard->warning_bar = &bar;
    // The level is the awareness times 255, cut down to a whole number and held at 255: 0.5 gives
    // 127.5 and so 127, 0.25 gives 63.75 and so 63, and 3.0 gives 255. While investigating or
    // approaching it is 0, even at full awareness.
    struct bar_case {
        float awareness;
        int32_t action;
        uint8_t level;
    } cases[] = {
        {0.5f, C_SCENE_CHARACTER_ACTION_NONE, 127},
        {3.0f, C_SCENE_CHARACTER_ACTION_NONE, 255},
        {0.25f, C_SCENE_CHARACTER_ACTION_PATROL, 63},
        {1.0f, C_SCENE_CHARACTER_ACTION_INVESTIGATE, 0},
        {1.0f, C_SCENE_CHARACTER_ACTION_APPROACH, 0},
    };
    for (const bar_case& c : cases) {
        SCOPED_TRACE(c.level);
        guard->awareness = c.awareness;
        guard->action = c.action;
        guard->action_stage = 0;
        guard->action_timer = 100;
        // The target is 100 away and the timer is at 100, so a single step does not bring the
        // action set above to its end before the bar is read.
        guard->action_target = {100.0f, 0.0f, 0.0f};
        step();
        EXPECT_EQ(c.level, bar.level);
        EXPECT_FLOAT_EQ(2.2f, bar.transform.position.y);
    }
    // The bar is a local that dies before the scene, so the guard must not keep pointing to it.
    guard->warning_bar = nullptr;
}

// c_scene_character_walk: how a figure moves along the path network, as a
// value: where it stands (its walker and feet), the route it follows and
// where that stops, the turn it waits for, its goal, its pace and speed,
// and what sets how quickly it picks up speed (the speed upgrades, being a
// party member) and which doors it passes (its type).
//
// One step of the motion (update_motion) advances it; a figure is moved by
// nothing else. A copy stepped with no context and no sound bank is the
// same walk run forward without its side effects (no door opens, nothing
// plays): where a walk comes to rest is asked of such a copy
// (rest_after_walk, resting_point), never of a second model of the walk.
//
// The walk points into the network and owns nothing but its route.
// Main thread only.
#pragma once

#include "game/world/c_scene_path_walker.h"
#include "engine/core/mm_array.h"
#include "engine/math/mm_vec3.h"

#include <cstdint>

class c_scene_audio;
class mm_context;

enum c_scene_character_motion : int32_t {
    C_SCENE_CHARACTER_MOTION_STANDING = 0,
    C_SCENE_CHARACTER_MOTION_GOING = 1,
    C_SCENE_CHARACTER_MOTION_CHOKING = 3,
    C_SCENE_CHARACTER_MOTION_CHOKED = 4,
};

// A route (last element taken first) that a copy of its walk copies.
struct c_scene_character_route : mm_array<c_scene_path_link*> {
    c_scene_character_route() = default;
    c_scene_character_route(const c_scene_character_route& other) { *this = other; }
    c_scene_character_route& operator=(const c_scene_character_route& other)
    {
        if (this != &other) {
            resize(other.count());
            for (uint32_t i = 0; i < other.count(); ++i)
                (*this)[i] = other[i];
        }
        return *this;
    }
};

class c_scene_character_walk {
public:
    c_scene_character_walk() = default;
    c_scene_character_walk(const c_scene_character_walk&) = default;
    c_scene_character_walk& operator=(const c_scene_character_walk&) = default;
    virtual ~c_scene_character_walk() = default;

    // Plans a route to point and starts moving (motion 1, walking pace);
    // false when no route was found, motion staying 1. A route that would
    // stop on a ladder with the climber's hand or body through the floor at
    // its head stops at the nearer of the head and the first spot clear
    // below it (goal becomes that spot).
    bool go_to(mm_vec3 point);
    // Walks a figure standing (or nearly) on a link along it to end, one of
    // its two nodes, however near (go_to plans no route that short), and
    // on past it as far as the braking takes him; false, with nothing
    // changed, while he moves faster or off such a link.
    bool go_to_end_of_link(const c_scene_path_node* end);
    // Where a stop at point on link, a link of a ladder, stands clear of
    // the floor at the ladder's head: the nearer of the head and the first
    // spot of the ladder low enough below it (the foot, on a short ladder).
    // False when the stop is clear already or link is no ladder's.
    static bool clear_of_ladder_head(const c_scene_path_link* link, const mm_vec3& point, mm_vec3* clear);
    // Turns around where it stands (on_turn_around is told).
    void turn_around();
    // One step of the motion: the speed picked up or braked, the route
    // followed (doors opened, cues played) and the feet moved with the
    // walker. With a null context and sound bank, a dry run: the same links
    // are taken, but no door opens and nothing plays.
    void update_motion(mm_context* context, c_scene_audio* audio);
    // What a climb or stairs take off the speed each step, once the figure
    // has been posed for it (after update_motion).
    void slow_on_climbs();

    // Where a figure not walking anywhere comes to rest: its position when
    // still, else where its braking, stepped on a copy, brings it. Its
    // position while it walks.
    mm_vec3 resting_point() const;
    // Where this figure will come to rest: its goal while it walks, else
    // its resting_point.
    mm_vec3 comes_to_rest_at() const;
    // How far a figure moving at speed coasts once it brakes.
    static float coast_from(float speed);
    // How far this figure, setting off at its speed on a walk of distance
    // (running or at a walk), slides past the walk's end as it brakes: the
    // coast from the speed it has reached by then, never more than
    // distance.
    float slide_past(float distance, bool running) const;
    // Where a walk to point, ordered now (running or at a walk), brings this
    // figure to rest: the order given to a copy, stepped as a dry run
    // until it rests (come_to_rest).
    mm_vec3 rest_after_walk(const mm_vec3& point, bool running) const;
    // Where this walk comes to rest: stepped as a dry run, with what a
    // climb takes off the speed each step, until it neither moves nor
    // waits to turn and plan again.
    mm_vec3 come_to_rest();

    // The walker's point on the network.
    mm_vec3 walker_position() const;

    mm_vec3 position; // feet
    c_scene_path_walker walker;
    int32_t type = 0; // c_scene_character_type
    bool playable = false;
    c_scene_character_route route_plan; // last element taken first
    float stop_fraction = 0.0f;
    bool turn_pending = false;
    // Set while a new goal waits for the turn: the route is planned from
    // the far side of the turn, so the walker brakes along its link meanwhile.
    bool turn_before_route = false;
    bool moving = false;
    bool walking_pace = false;
    int32_t motion = C_SCENE_CHARACTER_MOTION_STANDING;
    mm_vec3 goal;
    mm_vec3 reached_point;
    float speed = 0.0f;
    float speed_multiplier = 1.0f;
    // Set from outside the walk, world step by world step, while its way
    // onto a ladder is taken by another figure (the party's standing rule):
    // the walk brakes where it is, route kept, and goes on once it is
    // cleared. A copy keeps it, so a dry run of a waiting walk waits too.
    bool waits_at_ladder = false;

protected:
    // Told after the walker has turned round, before the turn's flags
    // clear (a figure's torch turns with it).
    virtual void on_turn_around() {}
};

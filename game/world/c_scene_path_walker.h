// c_scene_path_walker: a position on the path network: the node the walker
// is at or last left, the link it is on (null when standing on the node),
// how far along that link from the node (0..1), and which way it faces
// (true: +x).
//
// The walker moves by a distance per step, freely in a preferred direction
// (advance) or along a planned route (follow_route); at each node it picks
// the next link, opens the doors on its way (privilege passes locked doors
// and doors whose shroud is still visible) and plays the cover cue when it
// heads for a cover node. One call crosses at most 64 nodes, so coincident
// nodes cannot hold up a step. A walker on a node without usable links
// stays put. Called with a null context and audio, a move is a dry run of
// the same move: it takes the same links (a door that would open is gone
// through, one that would refuse stops it) but opens and plays nothing, so
// a copy of a walker can be moved ahead to see where it goes.
//
// The walker points into the network and owns nothing; audio is the
// scene's sound bank. Characters own one each. Main thread only.
#pragma once

#include "game/world/c_scene_path_link.h"
#include "game/world/c_scene_path_node.h"
#include "engine/core/mm_array.h"
#include "engine/math/mm_vec3.h"

class c_scene_audio;
class mm_context;

class c_scene_path_walker {
public:
    c_scene_path_walker();

    // Plans a route to the network point nearest target, reached within at
    // most 64 node expansions (the best found so far otherwise).
    //
    // route receives the links last-to-take first: its last element is the
    // next link to take, its first the link to stop on at stop_fraction.
    // turn is set when the walker has to turn around first; reached is the
    // network point aimed at. False, with route empty and turn clear, when
    // the walker is already within sqrt(0.1) of target (nothing else is
    // written then) or no link was found. Costs are link lengths, the
    // estimate |dx| + 2 |dy|; passable flags and doors are not looked at.
    bool find_route(const mm_vec3& target, mm_array<c_scene_path_link*>* route, float* stop_fraction, bool* turn,
                    mm_vec3* reached) const;

    // Moves up to distance, choosing links along direction at each node (a
    // walker without a direction keeps going straight); returns the
    // distance moved. may_open lets it open closed doors on the way.
    float advance(mm_context* context, c_scene_audio* audio, const mm_vec3& direction, float distance,
                  bool may_open, bool privilege);
    // Moves up to distance along route (its last element is the next link
    // to take), stopping at stop_fraction of the final link. arrived is set
    // once there or when no next link can be taken; blocked when the route
    // turns back while distance is left (the walker goes straight on and
    // the route gains the way back). Corners cost distance; a reversal ends
    // the move. Returns the distance moved.
    float follow_route(mm_context* context, c_scene_audio* audio, mm_array<c_scene_path_link*>* route,
                       float distance, float stop_fraction, bool* arrived, bool* blocked, bool privilege);
    // The usable link of node that runs most nearly along direction (the
    // first on a tie; none at or behind a right angle), with facing set from
    // it and its door opened; null when none, or when a door's visible
    // shroud refuses a walker without privilege.
    c_scene_path_link* choose_link(mm_context* context, c_scene_audio* audio, const mm_vec3& direction,
                                   bool may_open, bool privilege);
    // The route's next link, taken off the route, with facing set and its
    // door opened; null when the route is empty, the link cannot be used or
    // does not leave node. A route turning back while remaining is left:
    // blocked, the way back added, and the link straight on instead.
    c_scene_path_link* choose_route_link(mm_context* context, c_scene_audio* audio,
                                         mm_array<c_scene_path_link*>* route, float remaining, bool* blocked,
                                         bool privilege);
    // Turns around: on a link, the same place seen from its other end.
    void reverse();
    // The network point nearest target in x and y that lies within budget
    // of walking (at most four links deep): its link, the fraction along it
    // and the point. Standing on a node with budget 0 writes nothing.
    void find_reachable_point(const mm_vec3& target, float budget, c_scene_path_link** link, float* fraction,
                              mm_vec3* point) const;

    c_scene_path_node* node;
    c_scene_path_link* link;
    float fraction;
    bool facing;

private:
    // The cover-in cue of a route, panned and faded by hand against the
    // listener.
    void play_route_cover_cue(mm_context* context, c_scene_audio* audio) const;
};

// c_scene_path_walker: a position on the path network: the node the walker
// is at or last left, the link it is on (null when standing on the node),
// how far along that link from the node (0..1), and which way it faces
// (true: +x).
//
// The walker points into the network and owns nothing. Characters own one
// each. Main thread only.
#pragma once

#include "c_scene_path_link.h"
#include "c_scene_path_node.h"
#include "mm_array.h"
#include "mm_vec3.h"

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

    c_scene_path_node* node;
    c_scene_path_link* link;
    float fraction;
    bool facing;
};

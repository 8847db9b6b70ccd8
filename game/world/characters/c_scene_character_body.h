// c_scene_character_body: the room a figure's body takes where it stands,
// so that whoever walks or stops figures knows when two stand inside one
// another.
//
// A body stands FIGURE_HEIGHT tall on its feet. Two bodies meet when they
// reach one another's height (on one floor, or one above the other on a
// ladder or stairs) within a floor's span in depth
// (c_scene_carrying_floor::FLOOR_SPAN); meeting, they stand inside one
// another when they are closer than MIN_APART in x. Its head is what no
// marker may cover. Stateless.
#pragma once

#include "game/play/c_scene_ui_rect.h"
#include "engine/math/mm_vec3.h"

class c_scene_character_body {
public:
    static constexpr float MIN_APART = 0.6f;
    // A figure's height, feet to head: the shots, the bodies' meeting and
    // the wait at a ladder another stands on all take it.
    static constexpr float FIGURE_HEIGHT = 1.8f;
    // Whether figures standing at a and b reach one another's height.
    static bool meet(const mm_vec3& a, const mm_vec3& b);
    // Whether figures standing at a and b stand inside one another.
    static bool stand_inside(const mm_vec3& a, const mm_vec3& b);
    // The head of a figure standing at feet, facing the camera.
    static c_scene_ui_rect head_area(const mm_vec3& feet);
};

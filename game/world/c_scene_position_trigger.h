// A sphere around a marker that fires once when a character comes strictly
// inside it (c_scene_position::take_reached_trigger). Made by chapter
// scripts; owned by c_scene_position's trigger list until taken, then by the
// taker. Main thread.
#pragma once

#include "engine/math/mm_vec3.h"

class c_scene_position_trigger {
public:
    mm_vec3 centre;
    float radius_sq = 0.0f;
};

// c_scene_torch_spot: where a torch beam lands this step, with its bearer's
// position (what a guard who notices the spot turns to) and faction.
#pragma once

#include "game/world/c_scene_faction.h"
#include "engine/math/mm_vec3.h"

struct c_scene_torch_spot {
    mm_vec3 source;
    mm_vec3 point;
    c_scene_faction faction = c_scene_faction::party;
};

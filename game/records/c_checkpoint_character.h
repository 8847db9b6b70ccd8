// c_checkpoint_character: one character's state at the last checkpoint.
//
// A plain record held by value in the save record's array; a new entry is
// alive at (0, 0, 0) on waypoint 0 without a torch. Main thread only.
#pragma once

#include "engine/math/mm_vec3.h"

#include <cstdint>

struct c_checkpoint_character {
    bool is_dead = false;
    mm_vec3 position;
    int32_t waypoint = 0;
    bool is_torch = false;
};

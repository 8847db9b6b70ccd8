// Rain splashes over one "splash" area: a new splash every period + 1 rendered
// frames while the area's box is in view. area is the box's x-z area as
// measured from min to max. Held by value in c_scene_position. Main thread.
#pragma once

#include "engine/math/mm_vec3.h"

#include <cstdint>

struct c_scene_position_splash_emitter {
    mm_vec3 min;
    mm_vec3 max;
    float area;
    int32_t period; // frames
    int32_t countdown; // frames until the next splash
};

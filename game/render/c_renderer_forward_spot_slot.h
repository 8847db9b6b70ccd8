// One spot light as a forward-lit object sees it: the spot camera's
// view-projection, position, forward vector and field of view (radians), the
// light's range and reach (min of range and max_range), colour already
// scaled by intensity, and how much it matters to the object. Empty while
// range and relevance are 0. Held by value in c_renderer_forward_light_set.
#pragma once

#include "engine/math/mm_mat4.h"
#include "engine/math/mm_vec3.h"

struct c_renderer_forward_spot_slot {
    mm_mat4 world_to_light;
    mm_vec3 position;
    float range;
    mm_vec3 direction;
    float fov;
    mm_vec3 color;
    float max_range;
    float relevance;
};

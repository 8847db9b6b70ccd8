// One omni light as a forward-lit object sees it: position, range, colour
// already scaled by intensity, how much it matters to the object, and the
// rectangle that clips it (min x, max x, min y, max y). Empty while range and
// relevance are 0. Held by value in c_renderer_forward_light_set.
#pragma once

#include "engine/math/mm_vec3.h"

struct c_renderer_forward_omni_slot {
    mm_vec3 position;
    float range;
    mm_vec3 color;
    float relevance;
    float bounds[4];
};

// A ray: an origin and a unit direction.
//
// A plain record copied by value; any thread may use its own copies.
#pragma once

#include "engine/math/mm_segment.h"
#include "engine/math/mm_vec3.h"

struct mm_ray {
    mm_vec3 origin;
    mm_vec3 direction;

    // From the segment's start towards its end; a zero-length segment gives
    // direction (1, 0, 0).
    explicit mm_ray(const mm_segment& segment);
};

// A plane: the points p with normal . p = d. Used as a half space whose
// inside is normal . p >= d (frustum planes).
//
// The default is d 0 with normal (1, 0, 0). A plain record copied by value;
// any thread may use its own copies.
#pragma once

#include "engine/math/mm_vec3.h"

struct mm_plane {
    float d = 0.0f;
    mm_vec3 normal = {1.0f, 0.0f, 0.0f};

    // The plane through a, b and c with normal (b - a) x (c - a) made unit
    // length; three points on one line give normal (1, 0, 0) through a.
    static mm_plane from_points(const mm_vec3& a, const mm_vec3& b, const mm_vec3& c);
};

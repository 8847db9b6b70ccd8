// Geometry shared by the path network's operations and the route search.
#pragma once

#include "engine/math/mm_vec3.h"

// Clamps to [0, 1]; NaN (from a link of no length) counts as 0.
inline float c_scene_path_clamp_unit(float t)
{
    if (!(t > 0.0f))
        return 0.0f;
    return t < 1.0f ? t : 1.0f;
}

// Where the point p projects onto the link from a to b of the given length,
// as a fraction clamped to the link: ((p - a) . ((b - a) / length)) / length.
inline float c_scene_path_link_fraction(const mm_vec3& p, const mm_vec3& a, const mm_vec3& b, float length)
{
    mm_vec3 d = b - a;
    mm_vec3 along = {d.x / length, d.y / length, d.z / length};
    return c_scene_path_clamp_unit(mm_vec3_dot(p - a, along) / length);
}

inline float c_scene_path_distance_sq(const mm_vec3& a, const mm_vec3& b)
{
    mm_vec3 d = a - b;
    return mm_vec3_dot(d, d);
}

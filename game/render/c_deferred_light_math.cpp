/*
 * Turns light positions, axes and cones into view-space values; a cone's side planes come from one
 * horizontal vector rotated both ways about an axis perpendicular to the beam.
 */
#include "game/render/c_deferred_light_math.h"

#include <cmath>

mm_vec3 c_deferred_view_point(const mm_mat4& view, const mm_vec3& p)
{
    const float* m = view.m;
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

mm_vec3 c_deferred_view_direction(const mm_mat4& view, const mm_vec3& d)
{
    const float* m = view.m;
    // m[12] to m[14] are left out, so moving the camera does not change a direction.
    return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
            m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

mm_vec3 c_deferred_view_normal(const mm_vec3& v)
{
    float length = v.length();
    // Written negated so that a NaN length also takes the fallback.
    if (!(length > 0.0f))
        return {1.0f, 0.0f, 0.0f};
    return v * (1.0f / length);
}

namespace {

// k turned about the unit axis m by angle a:
// (cos a I + sin a [m]x + (1 - cos a) m mT) k.
mm_vec3 rotate_about(const mm_vec3& k, const mm_vec3& m, float a)
{
    float c = cosf(a);
    float s = sinf(a);
    return k * c + mm_vec3_cross(m, k) * s + m * ((1.0f - c) * mm_vec3_dot(m, k));
}

} // namespace

c_deferred_cone_planes c_deferred_cone_side_planes(const mm_vec3& d, float fov, const mm_vec3& v)
{
    // Perpendicular to d by construction; d must have unit length for m to be a unit axis. With d
    // = (0, 0, -1) and fov = pi/2, k is (-1, 0, 0), m is (0, -1, 0), b about (-0.71, 0, -0.71) and
    // f about (-0.71, 0, 0.71).
    mm_vec3 k = {d.z, 0.0f, -d.x};
    float length = k.length();
    k = length > 0.0f ? k * (1.0f / length) : mm_vec3 {1.0f, 0.0f, 0.0f};
    mm_vec3 m = mm_vec3_cross(k, d);
    mm_vec3 b = rotate_about(k, m, fov * 0.5f);
    mm_vec3 f = rotate_about(k, m, -fov * 0.5f);
    return {{b.x, b.y, b.z, mm_vec3_dot(b, v)}, {f.x, f.y, f.z, mm_vec3_dot(f, v)}};
}

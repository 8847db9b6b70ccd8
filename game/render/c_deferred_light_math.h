// The view-space values the deferred light materials upload for a light:
// pure arithmetic over the camera's column-major view matrix, kept apart
// from the uploads so it can be checked without a GL context.
#pragma once

#include "engine/math/mm_mat4.h"
#include "engine/math/mm_vec3.h"

struct c_deferred_cone_planes {
    float back[4]; // normal, then normal . apex
    float front[4];
};

// view applied to p as a point.
mm_vec3 c_deferred_view_point(const mm_mat4& view, const mm_vec3& p);
// The upper 3 x 3 of view applied to d.
mm_vec3 c_deferred_view_direction(const mm_mat4& view, const mm_vec3& d);
// v / |v|, or (1, 0, 0) when |v| is not above 0.
mm_vec3 c_deferred_view_normal(const mm_vec3& v);
// The two side planes of a cone with apex v, axis d (view space) and full
// angle fov, both containing the apex: the horizontal axis across the beam
// k = (d.z, 0, -d.x) normalised ((1, 0, 0) when that has no length), turned
// about m = k x d by +fov/2 (back) and -fov/2 (front).
c_deferred_cone_planes c_deferred_cone_side_planes(const mm_vec3& d, float fov, const mm_vec3& v);

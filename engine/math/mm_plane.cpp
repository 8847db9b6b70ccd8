/*
 * Builds a plane from three points, whose winding order decides which way the normal faces.
 */
#include "engine/math/mm_plane.h"

mm_plane mm_plane::from_points(const mm_vec3& a, const mm_vec3& b, const mm_vec3& c)
{
    mm_plane plane;
    plane.normal = mm_vec3_cross(b - a, c - a);
    plane.normal.normalize();
    plane.d = mm_vec3_dot(plane.normal, a);
    return plane;
}

/*
 * Maps points out of a frame and composes nested frames, in both cases rotating first and
 * translating second.
 */
#include "engine/math/mm_transform.h"

mm_vec3 mm_transform::apply(const mm_vec3& point) const
{
    return point * rotation + position;
}

void mm_transform::multiply(const mm_transform& child, mm_transform& out) const
{
    mm_transform result;
    mm_mat3_multiply(result.rotation, rotation, child.rotation);
    result.position = child.position * rotation + position;
    out = result;
}

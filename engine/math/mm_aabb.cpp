/*
 * Refits a box around its transformed corners and tests segments against a box. The segment test
 * first rejects on each axis, then answers a start inside the box directly, and leaves the rest to
 * the face test. The face test can also be called alone; it then reports the face through which a
 * segment starting inside leaves.
 */
#include "engine/math/mm_aabb.h"

#include <cfloat>

static float axis_of(const mm_vec3& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

void mm_aabb::transform(const mm_transform& transform, const mm_aabb& box)
{
    // Read every corner from a copy, since box may be this.
    const mm_aabb source = box;
    // Bits 0, 1 and 2 of corner choose max over min for x, y and z, so corner 5 is (max.x, min.y,
    // max.z).
    for (int corner = 0; corner < 8; ++corner) {
        mm_vec3 p = {(corner & 1) ? source.max.x : source.min.x,
                     (corner & 2) ? source.max.y : source.min.y,
                     (corner & 4) ? source.max.z : source.min.z};
        mm_vec3 mapped = transform.apply(p);
        // The first corner replaces the old bounds; merging with them would keep the box's
        // previous extent in the result.
        if (corner == 0) {
            min = mapped;
            max = mapped;
        } else {
            min = mm_vec3_min(min, mapped);
            max = mm_vec3_max(max, mapped);
        }
    }
}

bool mm_aabb::intersect_segment(const mm_segment& segment, mm_box_hit& hit) const
{
    const mm_vec3& s = segment.start;
    const mm_vec3& e = segment.end;
    for (int axis = 0; axis < 3; ++axis) {
        float lo = axis_of(min, axis);
        float hi = axis_of(max, axis);
        float sa = axis_of(s, axis);
        float ea = axis_of(e, axis);
        // Both ends beyond the same side of one axis rule out a hit. Passing all three axes proves
        // nothing yet, as a diagonal segment can still miss.
        if ((sa < lo && ea < lo) || (sa > hi && ea > hi))
            return false;
    }

    bool start_inside = s.x > min.x && s.x < max.x && s.y > min.y && s.y < max.y
                        && s.z > min.z && s.z < max.z;
    if (start_inside) {
        hit.point = s;
        // No face was crossed, so the normal is a fixed up vector.
        hit.normal = {0.0f, 1.0f, 0.0f};
        hit.distance_sq = 0.0f;
        return true;
    }
    return intersect_segment_faces(segment, hit);
}

bool mm_aabb::intersect_segment_faces(const mm_segment& segment, mm_box_hit& hit) const
{
    const mm_vec3& s = segment.start;
    const mm_vec3& e = segment.end;
    mm_vec3 along = e - s;
    float best_sq = FLT_MAX;
    bool found = false;

    for (int face = 0; face < 6; ++face) {
        int axis = face / 2;
        bool high = (face & 1) != 0;
        float k = axis_of(high ? max : min, axis);
        float sa = axis_of(s, axis);
        float ea = axis_of(e, axis);
        // A negative product means the ends lie strictly on opposite sides of the plane, which
        // also keeps the divisor ea - sa from being zero.
        if (!((ea - k) * (sa - k) < 0.0f))
            continue;

        // For a box from -1 to 1 and a segment from (-3, 0, 0) to (3, 0, 0), face 0 gives t = 1/3
        // and squared distance 4, face 1 gives t = 2/3 and 16, so face 0 is kept.
        float t = (k - sa) / (ea - sa);
        mm_vec3 point = s + along * t;
        int other_a = (axis + 1) % 3;
        int other_b = (axis + 2) % 3;
        bool within = axis_of(point, other_a) > axis_of(min, other_a)
                      && axis_of(point, other_a) < axis_of(max, other_a)
                      && axis_of(point, other_b) > axis_of(min, other_b)
                      && axis_of(point, other_b) < axis_of(max, other_b);
        if (!within)
            continue;

        mm_vec3 offset = point - s;
        float distance_sq = mm_vec3_dot(offset, offset);
        // The strict comparison lets the earlier face keep a tie.
        if (distance_sq < best_sq) {
            best_sq = distance_sq;
            found = true;
            hit.point = point;
            hit.normal = {0.0f, 0.0f, 0.0f};
            float sign = high ? 1.0f : -1.0f;
            if (axis == 0)
                hit.normal.x = sign;
            else if (axis == 1)
                hit.normal.y = sign;
            else
                hit.normal.z = sign;
            hit.distance_sq = distance_sq;
        }
    }
    return found;
}

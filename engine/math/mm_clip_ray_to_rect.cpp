/*
 * Takes the ray into the frame's plane, clips it to the rectangle in x and then in y, and turns
 * the two remaining ends back into distances along the ray. While clipping, the ends are ordered
 * by x and each carries the side that cut it; only the last step sorts them into entry and exit.
 * The results are written after the last possible rejection.
 */
#include "engine/math/mm_clip_ray_to_rect.h"

#include <cmath>

namespace {

enum : uint8_t {
    SIDE_TOP = 0,
    SIDE_BOTTOM = 1,
    SIDE_LEFT = 2,
    SIDE_RIGHT = 3,
    SIDE_NONE = 4,
};

// The first two rows of the rotation's adjugate applied to v as a column.
mm_vec2 to_frame_xy(const mm_mat3& rotation, const mm_vec3& v)
{
    // The adjugate equals the inverse only for determinant 1, and nothing here divides by the
    // determinant.
    const mm_vec3& r0 = rotation.rows[0];
    const mm_vec3& r1 = rotation.rows[1];
    const mm_vec3& r2 = rotation.rows[2];
    mm_vec2 local;
    local.x = v.x * (r1.y * r2.z - r1.z * r2.y) + v.y * (r0.z * r2.y - r0.y * r2.z)
              + v.z * (r0.y * r1.z - r0.z * r1.y);
    local.y = v.x * (r1.z * r2.x - r1.x * r2.z) + v.y * (r0.x * r2.z - r0.z * r2.x)
              + v.z * (r0.z * r1.x - r0.x * r1.z);
    return local;
}

} // namespace

bool mm_clip_ray_to_rect(const mm_transform& frame, const mm_vec3& origin, const mm_vec2& half_size,
                         float bound, const mm_vec3& direction, float length, mm_rect_hit& entry,
                         mm_rect_hit& exit)
{
    const float a = half_size.x;
    const float b = half_size.y;
    mm_vec3 offset = origin - frame.position;
    if (!(bound + length > offset.x * offset.x + offset.y * offset.y))
        return false;

    mm_vec2 o = to_frame_xy(frame.rotation, offset);
    mm_vec2 v = to_frame_xy(frame.rotation, direction);
    float span_x = v.x * length;
    float span_y = v.y * length;

    // End 0 is the low-x end of the ray, end 1 the high-x end.
    float lo = fminf(o.x, o.x + span_x);
    float hi = fmaxf(o.x, o.x + span_x);
    float x0 = fmaxf(lo, -a);
    float x1 = fminf(hi, a);
    if (x0 > x1)
        return false;
    // An end lying exactly on an edge counts as uncut and keeps SIDE_NONE.
    uint8_t side0 = lo < -a ? SIDE_LEFT : SIDE_NONE;
    uint8_t side1 = hi > a ? SIDE_RIGHT : SIDE_NONE;

    float y0, y1;
    if (fabsf(span_x) > 1e-4f) {
        float slope = span_y / span_x;
        y0 = o.y + slope * (x0 - o.x);
        y1 = o.y + slope * (x1 - o.x);
    } else {
        // A nearly vertical ray has no usable slope, so end 0 becomes the origin and end 1 the far
        // end.
        y0 = o.y;
        y1 = o.y + span_y;
    }

    // Clip y keeping each end with its x end; the edge that clips an end last
    // names its side.
    if (y1 < y0) {
        if (y0 > b) {
            y0 = b;
            side0 = SIDE_TOP;
        }
        if (y1 < -b) {
            y1 = -b;
            side1 = SIDE_BOTTOM;
        }
        // Clamping reverses the order when the whole piece lies above or below: with b = 1, y0 = 3
        // and y1 = 2 become 1 and 2, a miss.
        if (y1 > y0)
            return false;
    } else {
        if (y0 < -b) {
            y0 = -b;
            side0 = SIDE_BOTTOM;
        }
        if (y1 > b) {
            y1 = b;
            side1 = SIDE_TOP;
        }
        if (y0 > y1)
            return false;
    }

    float t0, t1;
    // Both clips are reflected in y, so t comes from y unless the ray is nearly level, where v.y
    // is too small a divisor.
    if (fabsf(span_y) > 1e-4f) {
        t0 = (y0 - o.y) / v.y;
        t1 = (y1 - o.y) / v.y;
    } else {
        t0 = (x0 - o.x) / v.x;
        t1 = (x1 - o.x) / v.x;
    }

    // A ray running towards low x reaches end 1 first. With a = 2, origin 0, direction (-1, 0) and
    // length 5, t0 is 2 and t1 is 0, so the exit is end 0 with SIDE_LEFT.
    bool first_is_0 = !(t1 < t0);
    entry.hit = true;
    entry.t = first_is_0 ? t0 : t1;
    entry.side = first_is_0 ? side0 : side1;
    entry.point = origin + direction * entry.t;
    exit.hit = true;
    exit.t = first_is_0 ? t1 : t0;
    exit.side = first_is_0 ? side1 : side0;
    exit.point = origin + direction * exit.t;
    return true;
}

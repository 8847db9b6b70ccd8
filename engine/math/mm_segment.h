// A line segment from start to end. Camera picking rays are segments from the
// near plane to the far plane.
//
// The default runs from (0, 0, 0) to (1, 0, 0). A plain record copied by value;
// any thread may use its own copies.
#pragma once

#include "engine/math/mm_plane.h"
#include "engine/math/mm_vec3.h"

struct mm_segment {
    mm_vec3 start;
    mm_vec3 end = {1.0f, 0.0f, 0.0f};

    // Where the segment's line (not bounded by its ends) meets the plane, when
    // the segment runs against the plane's normal. Returns false, with point
    // untouched, when it runs along the normal or parallel to the plane.
    bool intersect_plane(const mm_plane& plane, mm_vec3& point) const;

    // Squared distance between the closest points of the two segments.
    float distance_sq(const mm_segment& other) const;
    // Squared distance from point to its projection on the segment, clamped
    // to the ends (editor picking); a segment of length 0 measures from start.
    float distance_sq(const mm_vec3& point) const;
};

// An axis-aligned box, and where a segment meets one.
//
// min and max are the box's low and high corners; nothing here reorders them.
// The default box is all zeros. Plain records copied by value; any thread may
// use its own copies.
#pragma once

#include "engine/math/mm_segment.h"
#include "engine/math/mm_transform.h"
#include "engine/math/mm_vec3.h"

// Where a segment met a box: the hit point, the outward axis normal of the
// face it crossed, and the squared distance from the segment's start.
struct mm_box_hit {
    mm_vec3 point;
    mm_vec3 normal;
    float distance_sq = 0.0f;
};

struct mm_aabb {
    mm_vec3 min;
    mm_vec3 max;

    // This becomes the smallest box enclosing the eight corners of box mapped
    // by transform. box may be this.
    void transform(const mm_transform& transform, const mm_aabb& box);

    // True when the segment meets the box. A segment starting strictly inside
    // hits at its start with normal (0, 1, 0) and distance 0; otherwise as
    // intersect_segment_faces. hit is written only on a hit.
    bool intersect_segment(const mm_segment& segment, mm_box_hit& hit) const;

    // True when the segment crosses a face strictly inside the face's
    // rectangle, ends on opposite sides of its plane; the crossing nearest the
    // start is kept, the earlier face of -x, +x, -y, +y, -z, +z winning a tie.
    // Touching a face plane is no crossing. hit is written only on a hit.
    bool intersect_segment_faces(const mm_segment& segment, mm_box_hit& hit) const;
};

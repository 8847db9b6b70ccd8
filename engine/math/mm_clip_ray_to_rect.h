// Clipping a ray to a rectangle lying in the XY plane of a frame, for placing
// a marker at the edge of the screen.
//
// mm_rect_hit is one end of the clipped ray. side says which edge cut it:
// 0 top (+half_size.y), 1 bottom (-half_size.y), 2 left (-half_size.x),
// 3 right (+half_size.x), 4 none (the ray's own end). t is the distance along
// the ray and point = origin + direction * t in world space.
// Pure computation; any thread.
#pragma once

#include "engine/math/mm_transform.h"
#include "engine/math/mm_vec2.h"
#include "engine/math/mm_vec3.h"

#include <cstdint>

struct mm_rect_hit {
    bool hit = false;
    mm_vec3 point;
    uint8_t side = 4;
    float t = 0.0f;
};

// Clips the ray from origin along the unit direction, length long, to the
// rectangle of the given half sizes centred on frame.position. Returns false,
// leaving entry and exit untouched, when the ray misses the rectangle or fails
// the quick reject: bound + length must exceed the squared XY distance from
// the frame's position to the origin. Offsets are taken into the frame by the
// adjugate of its rotation used as a column-vector product, which is the
// identity mapping for an unrotated frame.
bool mm_clip_ray_to_rect(const mm_transform& frame, const mm_vec3& origin, const mm_vec2& half_size,
                         float bound, const mm_vec3& direction, float length, mm_rect_hit& entry,
                         mm_rect_hit& exit);

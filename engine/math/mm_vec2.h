// Two floats: a point or direction in a plane (screen space, or the XY plane of
// the world when only the horizontal turn matters).
//
// A plain record copied by value; any thread may use its own copies.
#pragma once

struct mm_vec2 {
    float x = 0.0f;
    float y = 0.0f;

    // Radians in [-pi, pi] that turn this onto other; both must be unit
    // vectors. A tie between the two turns (equal vectors) gives -0.
    float signed_angle(const mm_vec2& other) const;
};

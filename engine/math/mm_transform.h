// A rigid frame: a rotation and a position.
//
// A point p in the frame maps to p * rotation + position (row vectors, see
// mm_mat3). The default is the identity. A plain record copied by value; any
// thread may use its own copies.
#pragma once

#include "engine/math/mm_mat3.h"
#include "engine/math/mm_vec3.h"

struct mm_transform {
    mm_mat3 rotation;
    mm_vec3 position;

    mm_vec3 apply(const mm_vec3& point) const;

    // out = the child's frame in this (the parent's) space: the child's
    // rotation followed by this rotation, and the child's position mapped by
    // this frame. out may be this or child.
    void multiply(const mm_transform& child, mm_transform& out) const;
};

// A 3 x 3 matrix kept as three rows, each row one axis of a frame.
//
// Points are row vectors: p maps to p.x * rows[0] + p.y * rows[1] + p.z * rows[2]
// (p' = p * M), so a rotation's rows are where the x, y and z axes end up.
// Angles are radians. A plain record copied by value; any thread may use its
// own copies.
#pragma once

#include "engine/math/mm_vec3.h"

struct mm_mat3 {
    mm_vec3 rows[3];

    mm_mat3(); // identity
    explicit mm_mat3(float scale); // scale on the diagonal, 0 elsewhere

    void swap(mm_mat3& other);
};

mm_vec3 operator*(const mm_vec3& p, const mm_mat3& m);

mm_mat3 mm_mat3_rotation_x(float angle);
mm_mat3 mm_mat3_rotation_y(float angle);
mm_mat3 mm_mat3_rotation_z(float angle);

// out = b * a: applied to a point, b acts first and a second. out may be a or b.
void mm_mat3_multiply(mm_mat3& out, const mm_mat3& a, const mm_mat3& b);

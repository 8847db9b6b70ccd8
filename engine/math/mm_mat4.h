// A 4 x 4 matrix in the layout handed to the graphics API and the shaders.
//
// Sixteen floats in column-major order: element (row r, column c) is at
// m[c * 4 + r], and a translation sits in m[12], m[13], m[14]. Matrices act on
// column vectors here, so the matrix made from an mm_transform holds the
// rotation's rows in its columns. A plain record copied by value; any thread
// may use its own copies.
#pragma once

#include "engine/math/mm_transform.h"
#include "engine/math/mm_vec3.h"

struct mm_mat4 {
    float m[16];

    mm_mat4(); // identity
    explicit mm_mat4(const mm_transform& transform);

    void clear(); // all sixteen values 0

    // Cofactors over the determinant. The determinant is not checked: a
    // singular matrix gives infinities (or NaN) in the result.
    mm_mat4 inverse() const;

    // The view matrix of a camera at eye looking at target: its rows are the
    // side axis (forward x up), the true up and minus forward. A zero forward,
    // up or side axis falls back to (1, 0, 0).
    static mm_mat4 look_at(const mm_vec3& eye, const mm_vec3& target, const mm_vec3& up);
};

// out = a * b (b acts first on a column vector). out may be a or b.
void mm_mat4_multiply(mm_mat4& out, const mm_mat4& a, const mm_mat4& b);

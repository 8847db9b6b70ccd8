/*
 * Builds, inverts and multiplies 4 x 4 matrices. Construction starts from the identity or from an
 * mm_transform, whose row-vector rotation is turned into the column-vector form used here. look_at
 * makes a camera view matrix from normalized cross products, and inverse takes a general
 * invertible matrix, not just a rotation with a translation. The functions share no state.
 */
#include "engine/math/mm_mat4.h"

mm_mat4::mm_mat4()
{
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

mm_mat4::mm_mat4(const mm_transform& transform)
{
    for (int i = 0; i < 3; ++i) {
        // p * rotation adds the rotation's rows weighted by x, y and z, which is what a
        // column-major matrix does with its columns, so the rows are copied in storage order.
        const mm_vec3& row = transform.rotation.rows[i];
        m[i * 4 + 0] = row.x;
        m[i * 4 + 1] = row.y;
        m[i * 4 + 2] = row.z;
        m[i * 4 + 3] = 0.0f;
    }
    m[12] = transform.position.x;
    m[13] = transform.position.y;
    m[14] = transform.position.z;
    m[15] = 1.0f;
}

void mm_mat4::clear()
{
    for (float& value : m)
        value = 0.0f;
}

mm_mat4 mm_mat4::inverse() const
{
    // a<r><c> is element (row r, column c).
    float a00 = m[0], a10 = m[1], a20 = m[2], a30 = m[3];
    float a01 = m[4], a11 = m[5], a21 = m[6], a31 = m[7];
    float a02 = m[8], a12 = m[9], a22 = m[10], a32 = m[11];
    float a03 = m[12], a13 = m[13], a23 = m[14], a33 = m[15];

    // 2 x 2 minors of the top two rows (s) and the bottom two rows (c).
    float s0 = a00 * a11 - a10 * a01;
    float s1 = a00 * a12 - a10 * a02;
    float s2 = a00 * a13 - a10 * a03;
    float s3 = a01 * a12 - a11 * a02;
    float s4 = a01 * a13 - a11 * a03;
    float s5 = a02 * a13 - a12 * a03;
    float c5 = a22 * a33 - a32 * a23;
    float c4 = a21 * a33 - a31 * a23;
    float c3 = a21 * a32 - a31 * a22;
    float c2 = a20 * a33 - a30 * a23;
    float c1 = a20 * a32 - a30 * a22;
    float c0 = a20 * a31 - a30 * a21;

    // Expands the determinant over pairs of complementary 2 x 2 minors, which the cofactors below
    // reuse. For a diagonal of 2, 2, 2, 1: s0 is 4 and c5 is 2, so det is 8 and r.m[0] is 2 * 2 /
    // 8 = 0.5.
    float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    float inv_det = 1.0f / det;

    mm_mat4 r;
    r.m[0] = (a11 * c5 - a12 * c4 + a13 * c3) * inv_det;
    r.m[4] = (-a01 * c5 + a02 * c4 - a03 * c3) * inv_det;
    r.m[8] = (a31 * s5 - a32 * s4 + a33 * s3) * inv_det;
    r.m[12] = (-a21 * s5 + a22 * s4 - a23 * s3) * inv_det;
    r.m[1] = (-a10 * c5 + a12 * c2 - a13 * c1) * inv_det;
    r.m[5] = (a00 * c5 - a02 * c2 + a03 * c1) * inv_det;
    r.m[9] = (-a30 * s5 + a32 * s2 - a33 * s1) * inv_det;
    r.m[13] = (a20 * s5 - a22 * s2 + a23 * s1) * inv_det;
    r.m[2] = (a10 * c4 - a11 * c2 + a13 * c0) * inv_det;
    r.m[6] = (-a00 * c4 + a01 * c2 - a03 * c0) * inv_det;
    r.m[10] = (a30 * s4 - a31 * s2 + a33 * s0) * inv_det;
    r.m[14] = (-a20 * s4 + a21 * s2 - a23 * s0) * inv_det;
    r.m[3] = (-a10 * c3 + a11 * c1 - a12 * c0) * inv_det;
    r.m[7] = (a00 * c3 - a01 * c1 + a02 * c0) * inv_det;
    r.m[11] = (-a30 * s3 + a31 * s1 - a32 * s0) * inv_det;
    r.m[15] = (a20 * s3 - a21 * s1 + a22 * s0) * inv_det;
    return r;
}

mm_mat4 mm_mat4::look_at(const mm_vec3& eye, const mm_vec3& target, const mm_vec3& up)
{
    mm_vec3 forward = target - eye;
    forward.normalize();
    mm_vec3 n = up;
    n.normalize();
    mm_vec3 side = mm_vec3_cross(forward, n);
    side.normalize();
    mm_vec3 true_up = mm_vec3_cross(side, forward);
    mm_vec3 back = -forward;

    const mm_vec3* rows[3] = {&side, &true_up, &back};
    // The identity supplies the bottom row 0, 0, 0, 1, which the loop does not write.
    mm_mat4 view;
    for (int i = 0; i < 3; ++i) {
        view.m[0 + i] = rows[i]->x;
        view.m[4 + i] = rows[i]->y;
        view.m[8 + i] = rows[i]->z;
        // Moves the eye to the origin. With eye (0, 0, 5), target (0, 0, 0) and up (0, 1, 0), back
        // is (0, 0, 1), so m[14] is -5 and the target lands at z -5, in front of the camera.
        view.m[12 + i] = -mm_vec3_dot(eye, *rows[i]);
    }
    return view;
}

void mm_mat4_multiply(mm_mat4& out, const mm_mat4& a, const mm_mat4& b)
{
    // Built aside so out may alias a or b.
    mm_mat4 result;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[k * 4 + r] * b.m[c * 4 + k];
            result.m[c * 4 + r] = sum;
        }
    }
    out = result;
}

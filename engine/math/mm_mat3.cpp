/*
 * Builds scale and axis rotation matrices and combines them, all for points written as row
 * vectors.
 */
#include "engine/math/mm_mat3.h"

#include <cmath>

mm_mat3::mm_mat3()
    : mm_mat3(1.0f)
{
}

mm_mat3::mm_mat3(float scale)
{
    rows[0] = {scale, 0.0f, 0.0f};
    rows[1] = {0.0f, scale, 0.0f};
    rows[2] = {0.0f, 0.0f, scale};
}

void mm_mat3::swap(mm_mat3& other)
{
    for (int i = 0; i < 3; ++i) {
        mm_vec3 kept = rows[i];
        rows[i] = other.rows[i];
        other.rows[i] = kept;
    }
}

mm_vec3 operator*(const mm_vec3& p, const mm_mat3& m)
{
    return m.rows[0] * p.x + m.rows[1] * p.y + m.rows[2] * p.z;
}

mm_mat3 mm_mat3_rotation_x(float angle)
{
    float c = cosf(angle);
    float s = sinf(angle);
    // Starts as the identity, so the row of the rotation axis needs no assignment.
    mm_mat3 m;
    m.rows[1] = {0.0f, c, s};
    // A quarter turn makes this row (0, 0, 1): y goes to z.
    m.rows[2] = {0.0f, -s, c};
    return m;
}

mm_mat3 mm_mat3_rotation_y(float angle)
{
    float c = cosf(angle);
    float s = sinf(angle);
    mm_mat3 m;
    // A quarter turn makes this row (0, 0, -1): x goes to -z.
    m.rows[0] = {c, 0.0f, -s};
    m.rows[2] = {s, 0.0f, c};
    return m;
}

mm_mat3 mm_mat3_rotation_z(float angle)
{
    float c = cosf(angle);
    float s = sinf(angle);
    mm_mat3 m;
    // A quarter turn makes this row (0, 1, 0): x goes to y.
    m.rows[0] = {c, s, 0.0f};
    m.rows[1] = {-s, c, 0.0f};
    return m;
}

void mm_mat3_multiply(mm_mat3& out, const mm_mat3& a, const mm_mat3& b)
{
    // Row i of b read as a point mapped by a; built aside so out may alias a or b.
    mm_mat3 result(0.0f);
    for (int i = 0; i < 3; ++i)
        result.rows[i] = b.rows[i] * a;
    // Copied only once all rows are done, since each row reads the whole of a.
    out = result;
}

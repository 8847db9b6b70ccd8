// Three floats: a point, a direction or an RGB colour (components 0..1).
// World axes have y vertical.
//
// A plain record copied by value; any thread may use its own copies. The
// operators below are the ones every user of points and directions needs.
#pragma once

struct mm_vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    float length() const;
    // Scales to unit length; a vector whose length is not above 0 becomes (1, 0, 0).
    void normalize();
};

inline mm_vec3 operator+(const mm_vec3& a, const mm_vec3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

inline mm_vec3 operator-(const mm_vec3& a, const mm_vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline mm_vec3 operator-(const mm_vec3& v)
{
    return {-v.x, -v.y, -v.z};
}

inline mm_vec3 operator*(const mm_vec3& v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}

inline mm_vec3 operator*(float s, const mm_vec3& v)
{
    return {v.x * s, v.y * s, v.z * s};
}

inline float mm_vec3_dot(const mm_vec3& a, const mm_vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline mm_vec3 mm_vec3_cross(const mm_vec3& a, const mm_vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

mm_vec3 mm_vec3_min(const mm_vec3& a, const mm_vec3& b);
mm_vec3 mm_vec3_max(const mm_vec3& a, const mm_vec3& b);

#include "engine/math/mm_vec3.h"

#include <cmath>

float mm_vec3::length() const
{
    return sqrtf(x * x + y * y + z * z);
}

void mm_vec3::normalize()
{
    float len = length();
    // Written as "not above" so that a NaN length also falls back to the x axis.
    if (!(len > 0.0f)) {
        x = 1.0f;
        y = 0.0f;
        z = 0.0f;
        return;
    }
    x /= len;
    y /= len;
    z /= len;
}

mm_vec3 mm_vec3_min(const mm_vec3& a, const mm_vec3& b)
{
    return {fminf(a.x, b.x), fminf(a.y, b.y), fminf(a.z, b.z)};
}

mm_vec3 mm_vec3_max(const mm_vec3& a, const mm_vec3& b)
{
    return {fmaxf(a.x, b.x), fmaxf(a.y, b.y), fmaxf(a.z, b.z)};
}

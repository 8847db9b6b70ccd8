#include "engine/math/mm_vec2.h"

#include <cmath>

float mm_vec2::signed_angle(const mm_vec2& other) const
{
    float cosine = x * other.x + y * other.y;
    if (cosine < -1.0f)
        cosine = -1.0f;
    if (cosine > 1.0f)
        cosine = 1.0f;
    float angle = acosf(cosine);

    // acos gives no sign: turn this both ways and keep the turn that lands nearer.
    float c = cosf(angle);
    float s = sinf(angle);
    float plus_x = x * c - y * s;
    float plus_y = x * s + y * c;
    float minus_x = x * c + y * s;
    float minus_y = -x * s + y * c;
    float plus_error = fabsf(other.x - plus_x) + fabsf(other.y - plus_y);
    float minus_error = fabsf(other.x - minus_x) + fabsf(other.y - minus_y);
    return minus_error > plus_error ? angle : -angle;
}

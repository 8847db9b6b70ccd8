#include "engine/math/mm_segment.h"

#include <cmath>

bool mm_segment::intersect_plane(const mm_plane& plane, mm_vec3& point) const
{
    mm_vec3 along = end - start;
    float g = mm_vec3_dot(plane.normal, along);
    // Only a segment heading into the plane's front counts. g of 0 has no
    // crossing at all, and a tiny positive g is parallel within rounding.
    if (!(g < 0.0f))
        return false;
    float t = (plane.d - mm_vec3_dot(plane.normal, start)) / g;
    point = start + along * t;
    return true;
}

float mm_segment::distance_sq(const mm_segment& other) const
{
    // Closest points of the two lines, with each parameter clamped to its
    // segment; s runs along this segment and t along other.
    const float small = 1e-5f;
    mm_vec3 u = end - start;
    mm_vec3 v = other.end - other.start;
    mm_vec3 w = start - other.start;
    float a = mm_vec3_dot(u, u);
    float b = mm_vec3_dot(u, v);
    float c = mm_vec3_dot(v, v);
    float d = mm_vec3_dot(u, w);
    float e = mm_vec3_dot(v, w);
    float denom = a * c - b * b;

    float s_num, s_den, t_num, t_den;
    bool other_is_point = false;
    if (denom < small) {
        s_num = 0.0f;
        s_den = 1.0f;
        t_num = e;
        t_den = c;
        // When other has (almost) no length, t says nothing and s would stay
        // at this start: pin t to other's start so that s is projected below.
        other_is_point = c < small;
    } else {
        s_num = b * e - c * d;
        s_den = denom;
        t_num = a * e - b * d;
        t_den = denom;
        if (s_num < 0.0f) {
            s_num = 0.0f;
            t_num = e;
            t_den = c;
        } else if (s_num > s_den) {
            s_num = s_den;
            t_num = e + b;
            t_den = c;
        }
    }

    if (t_num < 0.0f || other_is_point) {
        t_num = 0.0f;
        if (-d < 0.0f) {
            s_num = 0.0f;
        } else if (-d > a) {
            s_num = s_den;
        } else {
            s_num = -d;
            s_den = a;
        }
    } else if (t_num > t_den) {
        t_num = t_den;
        float r = -d + b;
        if (r < 0.0f) {
            s_num = 0.0f;
        } else if (r > a) {
            s_num = s_den;
        } else {
            s_num = r;
            s_den = a;
        }
    }

    float sc = fabsf(s_num) < small ? 0.0f : s_num / s_den;
    float tc = fabsf(t_num) < small ? 0.0f : t_num / t_den;
    mm_vec3 between = w + u * sc - v * tc;
    return mm_vec3_dot(between, between);
}

float mm_segment::distance_sq(const mm_vec3& point) const
{
    mm_vec3 along = end - start;
    float length_sq = mm_vec3_dot(along, along);
    float t = 0.0f;
    if (length_sq > 0.0f) {
        t = mm_vec3_dot(along, point - start) / length_sq;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    }
    mm_vec3 offset = point - (start + along * t);
    return mm_vec3_dot(offset, offset);
}

/*
 * Turns a segment into a ray, dropping the segment's length.
 */
#include "engine/math/mm_ray.h"

mm_ray::mm_ray(const mm_segment& segment)
    : origin(segment.start)
    , direction(segment.end - segment.start)
{
    direction.normalize();
}

// Helpers shared by the character sources of this folder only.
#pragma once

#include "mm_vec3.h"

#include <cstdint>

class c_scene_physics;

// True when the ray from start to end meets any body, with the nearest hit
// in hit_point; false (hit_point untouched) for a clear ray or one of no
// length.
bool c_scene_character_ray_blocked(c_scene_physics* physics, const mm_vec3& start, const mm_vec3& end,
                                   mm_vec3* hit_point);

// A float turned to a 16-bit phase: truncated toward zero through a 32-bit
// integer so that negative values wrap as the animation clock expects.
inline uint16_t c_scene_character_phase_of(float value)
{
    return uint16_t(uint32_t(int32_t(value)));
}

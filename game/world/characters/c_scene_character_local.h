// Helpers shared by the character sources of this folder only.
#pragma once

#include "game/world/characters/c_scene_character_object.h"
#include "engine/math/mm_vec3.h"

#include <cstdint>

// A float turned to a 16-bit phase: truncated toward zero through a 32-bit
// integer so that negative values wrap as the animation clock expects.
inline uint16_t c_scene_character_phase_of(float value)
{
    return uint16_t(uint32_t(int32_t(value)));
}

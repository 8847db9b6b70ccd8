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

// A needed figure the guards do not hunt (any but a playable member of the
// party, who falls to them as ever and fails the chapter by falling): no
// guard's shot may take him.
inline bool c_scene_character_is_spared_by_guards(const c_scene_character_object& figure)
{
    return figure.needed && !(figure.playable && figure.faction == c_scene_faction::party);
}

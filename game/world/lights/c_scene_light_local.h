// Helpers of the light records only.
#pragma once

#include "engine/math/mm_vec3.h"

#include <cstdint>

// An opaque colour word (red in the low byte) from an RGB colour, each
// channel clamped to 0..1 and scaled to 255 with truncation.
inline uint32_t c_scene_light_colour_word(const mm_vec3& color)
{
    const float channels[3] = {color.x, color.y, color.z};
    uint32_t word = 0xff000000u;
    for (int i = 0; i < 3; ++i) {
        const float c = channels[i];
        const uint32_t byte = !(c > 0.0f) ? 0u : c >= 1.0f ? 255u : uint32_t(c * 255.0f);
        word |= byte << (8 * i);
    }
    return word;
}

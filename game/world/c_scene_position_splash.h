// One rain splash on the ground, drawn by the renderers with the atlas cell of
// its age; it lives 16 rendered frames. Owned by c_scene_position. Main
// thread.
#pragma once

#include "engine/math/mm_mat3.h"
#include "engine/math/mm_vec3.h"

#include <cstdint>

class c_scene_position_splash {
public:
    static const uint32_t LIFETIME = 16; // frames

    mm_mat3 rotation;
    mm_vec3 position;
    uint32_t age = 0; // frames drawn so far
};

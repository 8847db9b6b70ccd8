// Puddle reflections blended over the colour target.
//
// Built empty by its renderer; init makes its program. See mm_material_slots.
// Main thread only.
#pragma once

#include "engine/gpu/mm_material_slots.h"

class c_material_deferred_reflection : public mm_material_slots {
public:
    enum : uint32_t {
        UNIFORM_MAT_VIEW_PROJ = 0,
        UNIFORM_MAT_WORLD = 1,
        UNIFORM_TEXTURE_REFLECT = 2,
        UNIFORM_TEXTURE_DIFFUSE = 3,
        UNIFORM_SCREEN_SIZE = 4,
        UNIFORM_BLEND_SCALE = 5,
    };
    static const mm_material_layout LAYOUT;

    c_material_deferred_reflection()
        : mm_material_slots(LAYOUT)
    {
    }
};

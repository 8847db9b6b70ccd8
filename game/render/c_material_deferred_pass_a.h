// Opaque colour pass: the colour texture, lit by nothing yet, written into the
// colour target.
//
// Built empty by its renderer; init makes its program. See mm_material_slots.
// Main thread only.
#pragma once

#include "engine/gpu/mm_material_slots.h"

class c_material_deferred_pass_a : public mm_material_slots {
public:
    enum : uint32_t {
        UNIFORM_MAT_VIEW_PROJ = 0,
        UNIFORM_MAT_WORLD = 1,
        UNIFORM_TEXTURE = 2,
        UNIFORM_TEXTURE_DEPTH = 3,
        UNIFORM_TEXTURE_NORMAL = 4,
        UNIFORM_SCREEN_SIZE = 5,
        UNIFORM_MAT_PROJ_INV = 6,
    };
    static const mm_material_layout LAYOUT;

    c_material_deferred_pass_a()
        : mm_material_slots(LAYOUT)
    {
    }
};

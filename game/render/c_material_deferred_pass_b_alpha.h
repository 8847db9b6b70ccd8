// Alpha-tested normal pass.
//
// Built empty by its renderer; init makes its program. See mm_material_slots.
// Main thread only.
#pragma once

#include "engine/gpu/mm_material_slots.h"

class c_material_deferred_pass_b_alpha : public mm_material_slots {
public:
    enum : uint32_t {
        UNIFORM_MAT_VIEW_PROJ = 0,
        UNIFORM_MAT_WORLD = 1,
        UNIFORM_TEXTURE_NORMAL = 2,
        UNIFORM_MAT_VIEW = 3,
        UNIFORM_TEXTURE_ALPHA = 4,
    };
    static const mm_material_layout LAYOUT;

    c_material_deferred_pass_b_alpha()
        : mm_material_slots(LAYOUT)
    {
    }
};

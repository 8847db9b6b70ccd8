// Opaque normal pass: the normal map turned into view space and encoded into
// the normal target.
//
// Built empty by its renderer; init makes its program. See mm_material_slots.
// Main thread only.
#pragma once

#include "engine/gpu/mm_material_slots.h"

class c_material_deferred_pass_b : public mm_material_slots {
public:
    enum : uint32_t {
        UNIFORM_MAT_VIEW_PROJ = 0,
        UNIFORM_MAT_WORLD = 1,
        UNIFORM_TEXTURE = 2,
        UNIFORM_MAT_VIEW = 3,
    };
    static const mm_material_layout LAYOUT;

    c_material_deferred_pass_b()
        : mm_material_slots(LAYOUT)
    {
    }
};

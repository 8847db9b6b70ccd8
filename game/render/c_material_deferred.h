// Plain composite of the colour target (made with the others; no pass of the
// frame binds it).
//
// Built empty by its renderer; init makes its program. See mm_material_slots.
// Main thread only.
#pragma once

#include "engine/gpu/mm_material_slots.h"

class c_material_deferred : public mm_material_slots {
public:
    enum : uint32_t {
        UNIFORM_MAT_VIEW_PROJ = 0,
        UNIFORM_TEXTURE_DEPTH = 1,
        UNIFORM_MAT_PROJ_INV = 2,
        UNIFORM_TEXTURE_COLOR = 3,
    };
    static const mm_material_layout LAYOUT;

    c_material_deferred()
        : mm_material_slots(LAYOUT)
    {
    }
};

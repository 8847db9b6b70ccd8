// Depth pass: view depth encoded into the depth target.
//
// Built empty by its renderer; init makes its program. See mm_material_slots.
// Main thread only.
#pragma once

#include "engine/gpu/mm_material_slots.h"

class c_material_deferred_depth : public mm_material_slots {
public:
    enum : uint32_t {
        UNIFORM_MAT_VIEW_PROJ = 0,
        UNIFORM_MAT_WORLD = 1,
    };
    static const mm_material_layout LAYOUT;

    c_material_deferred_depth()
        : mm_material_slots(LAYOUT)
    {
    }
};

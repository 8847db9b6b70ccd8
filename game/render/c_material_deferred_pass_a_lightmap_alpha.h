// Alpha-tested colour pass of lightmapped geometry (made with the others; no
// pass of the frame binds it).
//
// Built empty by its renderer; init makes its program. See mm_material_slots.
// Main thread only.
#pragma once

#include "engine/gpu/mm_material_slots.h"

class c_material_deferred_pass_a_lightmap_alpha : public mm_material_slots {
public:
    enum : uint32_t {
        UNIFORM_MAT_VIEW_PROJ = 0,
        UNIFORM_MAT_WORLD = 1,
        UNIFORM_TEXTURE_DIFFUSE = 2,
        UNIFORM_TEXTURE_LIGHTMAP = 3,
        UNIFORM_TEXTURE_ALPHA = 4,
    };
    static const mm_material_layout LAYOUT;

    c_material_deferred_pass_a_lightmap_alpha()
        : mm_material_slots(LAYOUT)
    {
    }
};

// Debug views: one G-buffer image shown as chosen by mode.
//
// Built empty by its renderer; init makes its program. See mm_material_slots.
// Main thread only.
#pragma once

#include "engine/gpu/mm_material_slots.h"

class c_material_deferred_texture : public mm_material_slots {
public:
    enum : uint32_t {
        UNIFORM_MAT_VIEW_PROJ = 0,
        UNIFORM_TEXTURE = 1,
        UNIFORM_MODE = 2,
    };
    static const mm_material_layout LAYOUT;

    c_material_deferred_texture()
        : mm_material_slots(LAYOUT)
    {
    }
};

// Water surfaces and volumes, fogged by the depth of water in front of the
// scene.
//
// Built empty by its renderer; init makes its program. See mm_material_slots.
// Main thread only.
#pragma once

#include "engine/gpu/mm_material_slots.h"

class c_material_deferred_water : public mm_material_slots {
public:
    enum : uint32_t {
        UNIFORM_MAT_VIEW_PROJ = 0,
        UNIFORM_MAT_WORLD = 1,
        UNIFORM_TEXTURE_DEPTH = 2,
        UNIFORM_SCREEN_SIZE = 4,
        UNIFORM_BLEND_SCALE = 5,
        UNIFORM_CAMERA_POS = 6,
        UNIFORM_FOG_COLOR = 7,
        UNIFORM_IS_SURFACE = 8,
    };
    static const mm_material_layout LAYOUT;

    c_material_deferred_water()
        : mm_material_slots(LAYOUT)
    {
    }
};

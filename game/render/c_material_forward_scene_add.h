// Additive geometry and particles: one texture added over the scene with
// (DST_ALPHA, ONE).
//
// Built empty by the forward renderer; init makes its program; the renderer
// sets its uniforms by slot. See mm_material_slots. Main thread only.
#pragma once

#include "engine/gpu/mm_material_slots.h"

class c_material_forward_scene_add : public mm_material_slots {
public:
    enum : uint32_t {
        UNIFORM_MAT_VIEW_PROJ = 0,
        UNIFORM_MAT_WORLD = 1,
        UNIFORM_TEXTURE_DIFFUSE = 2,
    };
    static const mm_material_layout LAYOUT;

    c_material_forward_scene_add()
        : mm_material_slots(LAYOUT)
    {
    }
};

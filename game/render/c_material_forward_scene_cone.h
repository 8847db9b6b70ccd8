// A spot light's cone: the torch glow on the cone quad, cut where the
// spot's shadow map says the light stops.
//
// Built empty by the forward renderer; init makes its program; the renderer
// sets its uniforms by slot. See mm_material_slots. Main thread only.
#pragma once

#include "engine/gpu/mm_material_slots.h"

class c_material_forward_scene_cone : public mm_material_slots {
public:
    enum : uint32_t {
        UNIFORM_MAT_VIEW_PROJ = 0,
        UNIFORM_MAT_WORLD = 1,
        UNIFORM_TEXTURE_DIFFUSE = 2,
        UNIFORM_TEXTURE_SHADOW = 3,
        UNIFORM_WORLD_TO_LIGHT_MATRIX = 4,
    };
    static const mm_material_layout LAYOUT;

    c_material_forward_scene_cone()
        : mm_material_slots(LAYOUT)
    {
    }
};

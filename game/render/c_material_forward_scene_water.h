// Water surfaces (is_surface 1) and volumes (0) in the fog colour.
//
// Built empty by the forward renderer; init makes its program; the renderer
// sets its uniforms by slot. See mm_material_slots. Main thread only.
#pragma once

#include "engine/gpu/mm_material_slots.h"

class c_material_forward_scene_water : public mm_material_slots {
public:
    enum : uint32_t {
        UNIFORM_MAT_VIEW_PROJ = 0,
        UNIFORM_MAT_WORLD = 1,
        UNIFORM_CAMERA_POS = 2,
        UNIFORM_FOG_COLOR = 3,
        UNIFORM_IS_SURFACE = 4,
    };
    static const mm_material_layout LAYOUT;

    c_material_forward_scene_water()
        : mm_material_slots(LAYOUT)
    {
    }
};

// The visible cone of a spot light, blended over the output.
//
// Built empty by its renderer; init makes its program. See mm_material_slots.
// Main thread only.
#pragma once

#include "engine/gpu/mm_material_slots.h"

class c_scene_light_spot;
class mm_camera;

class c_material_deferred_spot_volume : public mm_material_slots {
public:
    enum : uint32_t {
        UNIFORM_MAT_VIEW_PROJ = 0,
        UNIFORM_TEXTURE_DEPTH = 1,
        UNIFORM_BACK_PLANE = 2,
        UNIFORM_FRONT_PLANE = 3,
        UNIFORM_LIGHT_VIEW_POS = 4,
        UNIFORM_LIGHT_RANGE = 5,
        UNIFORM_LIGHT_COLOR = 6,
        UNIFORM_MAT_PROJ_INV = 7,
        UNIFORM_LIGHT_VIEW_NORMAL = 8,
        UNIFORM_TEXTURE_SHADOW = 9,
        UNIFORM_MAT_VIEW_TO_LIGHT = 10,
        UNIFORM_LIGHT_VIEW_DIR = 11,
        UNIFORM_MAT_WORLD = 12,
        UNIFORM_SCREEN_SIZE = 13,
        UNIFORM_RAND_OFFSET = 14,
    };
    static const mm_material_layout LAYOUT;

    c_material_deferred_spot_volume()
        : mm_material_slots(LAYOUT)
    {
    }

    // The light's view-space position, range, colour x intensity, position
    // direction, the view-to-shadow-map matrix and the beam direction with
    // half its angle, and the cone's back and front side planes; view_inverse is
    // the inverse of camera.view.
    void set_light(const mm_camera& camera, const mm_mat4& view_inverse, const c_scene_light_spot& spot) const;
};

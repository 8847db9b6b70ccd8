// One omni light drawn as its world-space box, added into the light target.
//
// Built empty by its renderer; init makes its program. See mm_material_slots.
// Main thread only.
#pragma once

#include "engine/gpu/mm_material_slots.h"

class c_scene_light_omni;
class mm_camera;
class mm_render_target;

class c_material_deferred_omni_light : public mm_material_slots {
public:
    enum : uint32_t {
        UNIFORM_MAT_VIEW_PROJ = 0,
        UNIFORM_TEXTURE_DEPTH = 1,
        UNIFORM_TEXTURE_COLOR = 2,
        UNIFORM_TEXTURE_NORMAL = 3,
        UNIFORM_LIGHT_VIEW_POS = 4,
        UNIFORM_LIGHT_RANGE = 5,
        UNIFORM_LIGHT_COLOR = 6,
        UNIFORM_MAT_PROJ_INV = 7,
        UNIFORM_LIGHT_VIEW_NORMAL = 8,
        UNIFORM_SCREEN_SIZE = 9,
        UNIFORM_RAND_OFFSET = 10,
        UNIFORM_IS_VOLUME = 11,
    };
    static const mm_material_layout LAYOUT;

    c_material_deferred_omni_light()
        : mm_material_slots(LAYOUT)
    {
    }

    // texture_depth, texture_color and texture_normal on units 0 to 2.
    void set_textures(const mm_render_target* depth, const mm_render_target* color,
                      const mm_render_target* normal) const;
    // The light's view-space position, range, colour x intensity and
    // position direction.
    void set_light(const mm_camera& camera, const c_scene_light_omni& omni) const;
};

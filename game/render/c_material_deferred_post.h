// The post pass from the light target into the window: depth-dependent blur and
// film noise.
//
// Built empty by its renderer; init makes its program. See mm_material_slots.
// Main thread only.
#pragma once

#include "engine/gpu/mm_material_slots.h"

class mm_render_target;

class c_material_deferred_post : public mm_material_slots {
public:
    enum : uint32_t {
        UNIFORM_MAT_VIEW_PROJ = 0,
        UNIFORM_TEXTURE_COLOR = 1,
        UNIFORM_TEXTURE_DEPTH = 2,
        UNIFORM_INV_SCREEN_SIZE = 3,
        UNIFORM_TEXTURE_NORMAL = 4,
        UNIFORM_RAND_OFFSET = 5,
        UNIFORM_BLUR_AMOUNT = 6,
        UNIFORM_NOISE_AMOUNT = 7,
    };
    static const mm_material_layout LAYOUT;

    c_material_deferred_post()
        : mm_material_slots(LAYOUT)
    {
    }

    // texture_color, texture_depth and texture_normal on units 0 to 2.
    void set_textures(const mm_render_target* color, const mm_render_target* depth,
                      const mm_render_target* normal) const;
};

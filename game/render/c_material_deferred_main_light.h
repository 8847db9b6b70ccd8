// The main light over the whole screen: directional light with its shadow map,
// ambient light and fog on far pixels.
//
// Built empty by its renderer; init makes its program. See mm_material_slots.
// Main thread only.
#pragma once

#include "engine/gpu/mm_material_slots.h"

class mm_render_target;

class c_material_deferred_main_light : public mm_material_slots {
public:
    enum : uint32_t {
        UNIFORM_MAT_VIEW_PROJ = 0,
        UNIFORM_TEXTURE_DEPTH = 1,
        UNIFORM_MAT_PROJ_INV = 2,
        UNIFORM_TEXTURE_COLOR = 3,
        UNIFORM_TEXTURE_NORMAL = 4,
        UNIFORM_VIEW_LIGHT_DIR = 5,
        UNIFORM_TEXTURE_SHADOW = 6,
        UNIFORM_MAT_VIEW_TO_LIGHT = 7,
        UNIFORM_LIGHT_COLOR = 8,
        UNIFORM_AMBIENT_COLOR = 9,
        UNIFORM_FOG_COLOR = 10,
    };
    static const mm_material_layout LAYOUT;

    c_material_deferred_main_light()
        : mm_material_slots(LAYOUT)
    {
    }

    // texture_depth, texture_color, texture_normal and texture_shadow on
    // units 0 to 3, each bound to the given target's texture.
    void set_textures(const mm_render_target* depth, const mm_render_target* color, const mm_render_target* normal,
                      const mm_render_target* shadow) const;
};

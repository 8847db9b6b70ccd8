// Rain volumes: the rain texture scrolled down by height_offset.
//
// Built empty by its renderer; init makes its program. See mm_material_slots.
// Main thread only.
#pragma once

#include "engine/gpu/mm_material_slots.h"

class c_material_deferred_rain : public mm_material_slots {
public:
    enum : uint32_t {
        UNIFORM_MAT_VIEW_PROJ = 0,
        UNIFORM_MAT_WORLD = 1,
        UNIFORM_TEXTURE_DEPTH = 2,
        UNIFORM_TEXTURE_DIFFUSE = 3,
        UNIFORM_SCREEN_SIZE = 4,
        UNIFORM_HEIGHT_OFFSET = 5,
    };
    static const mm_material_layout LAYOUT;

    c_material_deferred_rain()
        : mm_material_slots(LAYOUT)
    {
    }

    // The program, and height_offset 0.
    void init(mm_context* context);

    // Advanced by the renderer's update, uploaded each frame.
    float height_offset = 0.0f;
};

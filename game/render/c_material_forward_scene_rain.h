// Rain volumes: the rain texture scrolled down by height_offset.
//
// Built empty by the forward renderer; init makes its program; the renderer
// sets its uniforms by slot. See mm_material_slots. Main thread only.
#pragma once

#include "engine/gpu/mm_material_slots.h"

class c_material_forward_scene_rain : public mm_material_slots {
public:
    enum : uint32_t {
        UNIFORM_MAT_VIEW_PROJ = 0,
        UNIFORM_MAT_WORLD = 1,
        UNIFORM_TEXTURE_DIFFUSE = 2,
        UNIFORM_HEIGHT_OFFSET = 3,
    };
    static const mm_material_layout LAYOUT;

    c_material_forward_scene_rain()
        : mm_material_slots(LAYOUT)
    {
    }

    // The program, and height_offset 0.
    void init(mm_context* context);

    // One update step of the scroll: height_offset + RAIN_STEP, wrapped
    // into [0, RAIN_PERIOD).
    void advance();

    static constexpr float RAIN_STEP = 0.04f;
    static constexpr float RAIN_PERIOD = 32.0f;

    // Advanced by the renderer's update, uploaded each frame.
    float height_offset = 0.0f;
};

// Opaque shadow casters: depth only, through "shaders/shader_depth".
//
// The renderers make the program with create_program, store it in program
// and bind the material before drawing casters into a shadow frame buffer.
// Main thread only.
#pragma once

#include "engine/gpu/mm_material_slots.h"

class mm_material_shadow : public mm_material_slots {
public:
    static const mm_material_layout LAYOUT;

    mm_material_shadow()
        : mm_material_slots(LAYOUT)
    {
    }

    static mm_shader_program* create_program(mm_context* context)
    {
        return mm_material_slots::create_program(context, LAYOUT);
    }
};

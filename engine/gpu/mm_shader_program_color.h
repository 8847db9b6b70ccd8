// The program of flat coloured geometry: position and colour per vertex,
// the view-projection and world matrices as uniforms. Used through
// mm_material_basic_color. Files on the system root.
#pragma once

#include "engine/gpu/mm_shader_program.h"

class mm_shader_program_color : public mm_shader_program {
public:
    enum : uint32_t {
        UNIFORM_VIEW_PROJ = 0, // "mat_view_proj"
        UNIFORM_WORLD = 1, // "mat_world"
    };

    mm_shader_program_color();
};

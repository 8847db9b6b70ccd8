// Flat coloured geometry: UI backgrounds, debug drawing. Uploads the
// camera's view_proj and the world transform to mm_shader_program_color.
//
// The owner sets program and program_color to the same program before the
// first bind. Main thread only.
#pragma once

#include "engine/gpu/mm_material.h"

class mm_shader_program_color;

class mm_material_basic_color : public mm_material {
public:
    void bind(const mm_camera* camera) override;
    void set_world(const mm_transform& world) override;

    mm_shader_program_color* program_color = nullptr;
};

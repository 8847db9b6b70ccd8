// Textured geometry tinted by the vertex colour: UI images, text, the
// loading bar, muzzle flashes. Uploads the camera's view_proj and the world
// transform to mm_shader_program_color_texture and binds texture on unit 0
// (GL texture 0 when texture is null).
//
// The owner sets program and program_color_texture to the same program, and
// texture (from the context's texture cache, not owned), before the first
// bind. Main thread only.
#pragma once

#include "engine/gpu/mm_material.h"

class mm_shader_program_color_texture;
class mm_texture;

class mm_material_basic_color_texture : public mm_material {
public:
    void bind(const mm_camera* camera) override;
    void set_world(const mm_transform& world) override;

    mm_shader_program_color_texture* program_color_texture = nullptr;
    mm_texture* texture = nullptr;
};

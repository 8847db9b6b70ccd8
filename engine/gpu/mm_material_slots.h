// A material driven by an mm_material_layout: a thin mm_material around one
// program made from the layout's shader pair and slot names.
//
// The layout is constant and owned by the concrete class. init (or the static
// create_program, for owners that store the program themselves) makes the
// program and hands it to the context's resource queue, which owns it; until
// then program is null and bind and set_world upload nothing. The upload
// helpers act on the program the context has bound: callers bind the material
// first. A slot without a location (empty, or a name the shader does not
// use) takes no upload. Materials whose slots go past 15 make an
// mm_shader_program_extended themselves and keep it in extended as well as in
// program; the helpers then reach all 80 slots. Main thread only.
#pragma once

#include "engine/gpu/mm_material.h"
#include "engine/gpu/mm_material_layout.h"
#include "engine/gpu/mm_shader_program_extended.h"

#include <cstdint>

class mm_context;
struct mm_mat4;
struct mm_vec3;

class mm_material_slots : public mm_material {
public:
    explicit mm_material_slots(const mm_material_layout& layout)
        : layout(layout)
    {
    }

    // A new program of layout for root 1 (the content root), not loaded; the
    // caller owns it.
    static mm_shader_program* make_program(const mm_material_layout& layout);
    // make_program, queued for loading in context, which owns it.
    static mm_shader_program* create_program(mm_context* context, const mm_material_layout& layout);
    // program = create_program(context, layout).
    void init(mm_context* context);

    void bind(const mm_camera* camera) override;
    void set_world(const mm_transform& world) override;

    // Location of a uniform slot of the program, -1 without one.
    int location(uint32_t slot) const
    {
        if (slot < mm_shader_program::UNIFORM_SLOT_COUNT)
            return program ? program->uniforms[slot].location : -1;
        return extended ? extended->uniform(slot).location : -1;
    }
    void set_int(uint32_t slot, int value) const;
    void set_float(uint32_t slot, float value) const;
    void set_vec2(uint32_t slot, float x, float y) const;
    void set_vec3(uint32_t slot, const mm_vec3& value) const;
    void set_vec4(uint32_t slot, float x, float y, float z, float w) const;
    void set_mat4(uint32_t slot, const mm_mat4& value) const;
    // Sampler slot = unit, then texture (a GL texture name) bound as the 2D
    // texture of that unit.
    void set_texture(uint32_t slot, int unit, uint32_t texture) const;

    const mm_material_layout& layout;
    // The same program as program when it has 80 slots, else null.
    mm_shader_program_extended* extended = nullptr;
};

/*
 * Turns a constant layout into a shader program and uploads uniform values by slot number.
 * make_program copies the layout's names into the program with location -1, and loading the
 * program later looks up the real locations. Each uniform setter asks location first and returns
 * on a negative result, so calls made before loading change nothing in GL.
 */
#include "engine/gpu/mm_material_slots.h"

#include "engine/gpu/mm_camera.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_gl_calls.h"
#include "engine/math/mm_mat4.h"
#include "engine/math/mm_transform.h"
#include "engine/math/mm_vec3.h"

#include <GL/glew.h>

#include <cassert>

mm_shader_program* mm_material_slots::make_program(const mm_material_layout& layout)
{
    mm_string vertex_file(layout.pair);
    vertex_file.append(".glslv");
    mm_string fragment_file(layout.pair);
    fragment_file.append(".glslf");
    mm_shader_program* program = new mm_shader_program(mm_file_system::ROOT_CONTENT, vertex_file, fragment_file);
    // A zero bit marks an unused slot, which keeps the null name and location -1 set by the
    // program's constructor. The bit is stored with the name because set_attribute_pointers uses
    // it to find the attribute's offset in the vertex format.
    for (uint32_t i = 0; i < mm_shader_program::ATTRIBUTE_SLOT_COUNT; ++i) {
        uint32_t bit = layout.attribute_bits[i];
        if (bit) {
            const char* name = mm_material_layout::attribute_name(bit);
            assert(name && "mm_material_layout: an attribute slot takes one vertex-format bit");
            program->attributes[i] = {-1, name, bit};
        }
    }
    for (uint32_t i = 0; i < mm_shader_program::UNIFORM_SLOT_COUNT; ++i) {
        if (layout.uniforms[i])
            program->uniforms[i] = {-1, layout.uniforms[i]};
    }
    return program;
}

mm_shader_program* mm_material_slots::create_program(mm_context* context, const mm_material_layout& layout)
{
    return context->queue_load(make_program(layout));
}

void mm_material_slots::init(mm_context* context)
{
    program = create_program(context, layout);
}

void mm_material_slots::bind(const mm_camera* camera)
{
    if (!program || !camera)
        return;
    // The slot numbers are fixed here, so a layout must list its view-projection matrix first and,
    // with BIND_WITH_VIEW, its view matrix fourth.
    set_mat4(0, camera->view_proj);
    if (layout.bind == mm_material_layout::BIND_WITH_VIEW)
        set_mat4(3, camera->view);
}

void mm_material_slots::set_world(const mm_transform& world)
{
    if (!program || layout.world_slot == mm_material_layout::NO_WORLD)
        return;
    set_mat4(uint32_t(layout.world_slot), mm_mat4(world));
}

void mm_material_slots::set_int(uint32_t slot, int value) const
{
    int at = location(slot);
    if (at < 0)
        return;
    glUniform1i(at, value);
}

void mm_material_slots::set_float(uint32_t slot, float value) const
{
    int at = location(slot);
    if (at < 0)
        return;
    glUniform1f(at, value);
}

void mm_material_slots::set_vec2(uint32_t slot, float x, float y) const
{
    int at = location(slot);
    if (at < 0)
        return;
    glUniform2f(at, x, y);
}

void mm_material_slots::set_vec3(uint32_t slot, const mm_vec3& value) const
{
    int at = location(slot);
    if (at < 0)
        return;
    glUniform3f(at, value.x, value.y, value.z);
}

void mm_material_slots::set_vec4(uint32_t slot, float x, float y, float z, float w) const
{
    int at = location(slot);
    if (at < 0)
        return;
    glUniform4f(at, x, y, z, w);
}

void mm_material_slots::set_mat4(uint32_t slot, const mm_mat4& value) const
{
    int at = location(slot);
    if (at < 0)
        return;
    // GL_FALSE makes GL read m as stored, in column-major order.
    glUniformMatrix4fv(at, 1, GL_FALSE, value.m);
}

void mm_material_slots::set_texture(uint32_t slot, int unit, uint32_t texture) const
{
    // A sampler without a location skips only this upload; the texture is still bound to the unit.
    set_int(slot, unit);
    mm_gl_bind_texture_unit(unit, texture);
}

/*
 * Uploads the two matrices of flat coloured drawing: view_proj once per bind, the world matrix per
 * set_world. glUniform calls write to the current program, so program_color must be current for
 * both.
 */
#include "engine/gpu/mm_material_basic_color.h"

#include "engine/gpu/mm_camera.h"
#include "engine/math/mm_mat4.h"
#include "engine/gpu/mm_shader_program_color.h"
#include "engine/math/mm_transform.h"

#include <GL/glew.h>

#include <cassert>

void mm_material_basic_color::bind(const mm_camera* camera)
{
    assert(program_color && "mm_material_basic_color: set program and program_color before binding");
    if (camera) {
        glUniformMatrix4fv(program_color->uniforms[mm_shader_program_color::UNIFORM_VIEW_PROJ].location, 1, GL_FALSE,
                           camera->view_proj.m);
    }
}

void mm_material_basic_color::set_world(const mm_transform& world)
{
    assert(program_color && "mm_material_basic_color: set program and program_color before drawing");
    // Expands the transform into a matrix that lives until GL has copied it.
    mm_mat4 matrix(world);
    glUniformMatrix4fv(program_color->uniforms[mm_shader_program_color::UNIFORM_WORLD].location, 1, GL_FALSE,
                       matrix.m);
}

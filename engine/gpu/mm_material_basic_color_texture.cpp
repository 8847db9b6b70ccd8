/*
 * Uploads the matrices for tinted, textured drawing and binds the texture. bind covers what stays
 * the same between draws, and set_world changes only the world matrix. Both write to the current
 * program, which must be program_color_texture.
 */
#include "engine/gpu/mm_material_basic_color_texture.h"

#include "engine/gpu/mm_camera.h"
#include "engine/math/mm_mat4.h"
#include "engine/gpu/mm_shader_program_color_texture.h"
#include "engine/gpu/mm_texture.h"
#include "engine/math/mm_transform.h"

#include <GL/glew.h>

#include <cassert>

void mm_material_basic_color_texture::bind(const mm_camera* camera)
{
    assert(program_color_texture &&
           "mm_material_basic_color_texture: set program and program_color_texture before binding");
    if (camera) {
        glUniformMatrix4fv(program_color_texture->uniforms[mm_shader_program_color_texture::UNIFORM_VIEW_PROJ].location,
                           1, GL_FALSE, camera->view_proj.m);
    }
    // Another unit may be active from earlier drawing, and glBindTexture would then replace that
    // unit's texture.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture ? texture->texture : 0);
}

void mm_material_basic_color_texture::set_world(const mm_transform& world)
{
    assert(program_color_texture &&
           "mm_material_basic_color_texture: set program and program_color_texture before drawing");
    mm_mat4 matrix(world);
    glUniformMatrix4fv(program_color_texture->uniforms[mm_shader_program_color_texture::UNIFORM_WORLD].location, 1,
                       GL_FALSE, matrix.m);
}

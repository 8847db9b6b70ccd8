/*
 * Fills the slot tables of the program that draws vertices with position, colour and one texture
 * coordinate.
 */
#include "engine/gpu/mm_shader_program_color_texture.h"

#include "engine/files/mm_file_system.h"
#include "engine/gpu/mm_vertex_format.h"

mm_shader_program_color_texture::mm_shader_program_color_texture()
    : mm_shader_program(mm_file_system::ROOT_SYSTEM, "shaders/basic_shader_color_texture.glslv",
                        "shaders/basic_shader_color_texture.glslf")
{
    // The zero locations are provisional: find_locations looks up each named slot by its text.
    attributes[0] = {0, "vertexPosition_in", mm_vertex_format::POSITION};
    attributes[1] = {0, "vertexColor_in", mm_vertex_format::COLOR};
    attributes[2] = {0, "vertexCoord0_in", mm_vertex_format::COORD0};
    uniforms[UNIFORM_VIEW_PROJ] = {0, "mat_view_proj"};
    uniforms[UNIFORM_WORLD] = {0, "mat_world"};
}

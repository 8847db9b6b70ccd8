/*
 * Describes the program of the full-screen main light and ties its four samplers to the render
 * targets it reads.
 */
#include "game/render/c_material_deferred_main_light.h"

#include "engine/gpu/mm_render_target.h"
#include "engine/gpu/mm_vertex_format.h"

// A name's position is its slot: texture_shadow is seventh here and 6 in the header's enum, so
// both lists must change together.
const mm_material_layout c_material_deferred_main_light::LAYOUT = {
    "deferred/main_light",
    {mm_vertex_format::POSITION, mm_vertex_format::COORD0},
    {"mat_view_proj", "texture_depth", "mat_proj_inv", "texture_color", "texture_normal", "view_light_dir",
     "texture_shadow", "mat_view_to_light", "light_color", "ambient_color", "fog_color"},
    mm_material_layout::BIND_VIEW_PROJ,
    mm_material_layout::NO_WORLD,
};

void c_material_deferred_main_light::set_textures(const mm_render_target* depth, const mm_render_target* color,
                                                  const mm_render_target* normal, const mm_render_target* shadow) const
{
    // All four targets are dereferenced unchecked, so none may be null.
    set_texture(UNIFORM_TEXTURE_DEPTH, 0, depth->texture);
    set_texture(UNIFORM_TEXTURE_COLOR, 1, color->texture);
    set_texture(UNIFORM_TEXTURE_NORMAL, 2, normal->texture);
    set_texture(UNIFORM_TEXTURE_SHADOW, 3, shadow->texture);
}

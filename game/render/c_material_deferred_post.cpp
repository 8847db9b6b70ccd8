/*
 * Describes the post pass program and connects the colour, depth and normal images it reads.
 */
#include "game/render/c_material_deferred_post.h"

#include "engine/gpu/mm_render_target.h"
#include "engine/gpu/mm_vertex_format.h"

const mm_material_layout c_material_deferred_post::LAYOUT = {
    "deferred/post",
    {mm_vertex_format::POSITION, mm_vertex_format::COORD0},
    {"mat_view_proj", "texture_color", "texture_depth", "inv_screen_size", "texture_normal", "rand_offset",
     "blur_amount", "noise_amount"},
    mm_material_layout::BIND_VIEW_PROJ,
    mm_material_layout::NO_WORLD,
};

// Colour is on unit 0 and depth on unit 1 here, the reverse of the light materials, so bindings do
// not carry over. No target may be null.
void c_material_deferred_post::set_textures(const mm_render_target* color, const mm_render_target* depth,
                                            const mm_render_target* normal) const
{
    set_texture(UNIFORM_TEXTURE_COLOR, 0, color->texture);
    set_texture(UNIFORM_TEXTURE_DEPTH, 1, depth->texture);
    set_texture(UNIFORM_TEXTURE_NORMAL, 2, normal->texture);
}

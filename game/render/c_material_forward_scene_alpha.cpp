/*
 * Supplies the inputs of the alpha-tested scene material. set_frame has the scene material upload
 * its per-frame values and then points the alpha sampler at its unit; set_item binds one item's
 * textures and lights.
 */
#include "game/render/c_material_forward_scene_alpha.h"

#include "engine/gpu/mm_gl_calls.h"
#include "engine/gpu/mm_texture.h"
#include "engine/gpu/mm_vertex_format.h"

// The names stand in slot order: texture_alpha is the twelfth, hence slot 11, so reordering them
// breaks the uniform constants.
const mm_material_layout c_material_forward_scene_alpha::LAYOUT = {
    "forward/scene_alpha",
    {mm_vertex_format::POSITION, mm_vertex_format::COORD0, mm_vertex_format::NORMAL, mm_vertex_format::TANGENT,
     mm_vertex_format::BITANGENT},
    {"mat_view_proj", "mat_world", "texture_diffuse", "mat_view", "texture_normal", "texture_shadow", "camera_pos",
     "texture_shadow_1", "texture_shadow_2", "texture_shadow_3", "texture_shadow_4", "texture_alpha"},
    mm_material_layout::BIND_WITH_VIEW,
    UNIFORM_MAT_WORLD,
};

void c_material_forward_scene_alpha::set_frame(const c_scene_light_directional& light,
                                               const mm_render_target* shadow_target, float camera_x,
                                               float camera_y, float camera_z)
{
    c_material_forward_scene::set_frame(light, shadow_target, camera_x, camera_y, camera_z);
    set_int(UNIFORM_TEXTURE_ALPHA, UNIT_ALPHA);
}

void c_material_forward_scene_alpha::set_item(const mm_texture* color, const mm_texture* normal,
                                              const mm_texture* alpha, const c_renderer_forward_light_set& lights)
{
    // A missing texture binds 0, which empties the unit, so that the previous item's texture does
    // not stay in use.
    mm_gl_bind_texture_unit(UNIT_DIFFUSE, color ? color->texture : 0);
    mm_gl_bind_texture_unit(UNIT_NORMAL, normal ? normal->texture : 0);
    mm_gl_bind_texture_unit(UNIT_ALPHA, alpha ? alpha->texture : 0);
    set_lights(lights);
}

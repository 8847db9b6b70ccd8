/*
 * Describes the spot light program and fills its G-buffer, shadow map and per-light inputs.
 * Position and direction go up in view space, and a combined matrix leads from there to the
 * light's shadow map.
 */
#include "game/render/c_material_deferred_spot_light.h"

#include "game/render/c_deferred_light_math.h"
#include "game/world/lights/c_scene_light_spot.h"
#include "engine/gpu/mm_camera.h"
#include "engine/gpu/mm_render_target.h"
#include "engine/gpu/mm_vertex_format.h"

// The closing 12 is the index of mat_world, which sits late in this list instead of at slot 1;
// moving a name before it means changing this number too.
const mm_material_layout c_material_deferred_spot_light::LAYOUT = {
    "deferred/spot_light",
    {mm_vertex_format::POSITION},
    {"mat_view_proj", "texture_depth", "texture_color", "texture_normal", "light_view_pos", "light_range",
     "light_color", "mat_proj_inv", "light_view_normal", "texture_shadow", "mat_view_to_light", "light_view_dir",
     "mat_world", "screen_size"},
    mm_material_layout::BIND_VIEW_PROJ,
    12,
};

// All four targets are dereferenced, so a light without a shadow map still needs a target here.
void c_material_deferred_spot_light::set_textures(const mm_render_target* depth, const mm_render_target* color,
                                                  const mm_render_target* normal, const mm_render_target* shadow) const
{
    set_texture(UNIFORM_TEXTURE_DEPTH, 0, depth->texture);
    set_texture(UNIFORM_TEXTURE_COLOR, 1, color->texture);
    set_texture(UNIFORM_TEXTURE_NORMAL, 2, normal->texture);
    set_texture(UNIFORM_TEXTURE_SHADOW, 3, shadow->texture);
}

void c_material_deferred_spot_light::set_light(const mm_camera& camera, const mm_mat4& view_inverse,
                                               const c_scene_light_spot& spot) const
{
    mm_vec3 v = c_deferred_view_point(camera.view, spot.camera.position);
    set_vec3(UNIFORM_LIGHT_VIEW_POS, v);
    set_float(UNIFORM_LIGHT_RANGE, spot.range);
    set_vec3(UNIFORM_LIGHT_COLOR, spot.color * spot.intensity);
    set_vec3(UNIFORM_LIGHT_VIEW_NORMAL, c_deferred_view_normal(v));
    mm_mat4 view_to_light;
    // Goes from view space back to world space, then into the light's projection. view_inverse
    // must therefore belong to the same camera as camera.view.
    mm_mat4_multiply(view_to_light, spot.camera.view_proj, view_inverse);
    set_mat4(UNIFORM_MAT_VIEW_TO_LIGHT, view_to_light);
    mm_vec3 d = c_deferred_view_direction(camera.view, spot.camera.forward);
    // The fourth component carries half the cone angle: a fov of 1.0 is uploaded as 0.5.
    set_vec4(UNIFORM_LIGHT_VIEW_DIR, d.x, d.y, d.z, spot.camera.fov * 0.5f);
}

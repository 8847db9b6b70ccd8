/*
 * Describes the omni light program and fills its inputs in two steps: the G-buffer textures, which
 * do not depend on the light, and the values of one light. Light values are computed in view space
 * from the camera passed in.
 */
#include "game/render/c_material_deferred_omni_light.h"

#include "game/render/c_deferred_light_math.h"
#include "game/world/lights/c_scene_light_omni.h"
#include "engine/gpu/mm_camera.h"
#include "engine/gpu/mm_render_target.h"
#include "engine/gpu/mm_vertex_format.h"

const mm_material_layout c_material_deferred_omni_light::LAYOUT = {
    "deferred/omni_light",
    {mm_vertex_format::POSITION},
    {"mat_view_proj", "texture_depth", "texture_color", "texture_normal", "light_view_pos", "light_range",
     "light_color", "mat_proj_inv", "light_view_normal", "screen_size", "rand_offset", "is_volume"},
    mm_material_layout::BIND_VIEW_PROJ,
    mm_material_layout::NO_WORLD,
};

// None of the three targets may be null.
void c_material_deferred_omni_light::set_textures(const mm_render_target* depth, const mm_render_target* color,
                                                  const mm_render_target* normal) const
{
    set_texture(UNIFORM_TEXTURE_DEPTH, 0, depth->texture);
    set_texture(UNIFORM_TEXTURE_COLOR, 1, color->texture);
    set_texture(UNIFORM_TEXTURE_NORMAL, 2, normal->texture);
}

// Leaves mat_proj_inv, screen_size, rand_offset and is_volume untouched; they have to be set
// separately.
void c_material_deferred_omni_light::set_light(const mm_camera& camera, const c_scene_light_omni& omni) const
{
    mm_vec3 v = c_deferred_view_point(camera.view, omni.position);
    set_vec3(UNIFORM_LIGHT_VIEW_POS, v);
    set_float(UNIFORM_LIGHT_RANGE, omni.range);
    set_vec3(UNIFORM_LIGHT_COLOR, omni.color * omni.intensity);
    // Derived from the view-space position v, not from the world position, so v must be computed
    // first.
    set_vec3(UNIFORM_LIGHT_VIEW_NORMAL, c_deferred_view_normal(v));
}

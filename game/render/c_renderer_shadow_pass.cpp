/*
 * Prepares the view and the main light for a frame and draws the geometry that casts the main
 * light's shadows. Placing the light makes the view camera current first and then derives the
 * light's box from where that camera looks. The caster pass collects visible geometry into local
 * lists and draws it, switching between a plain and an alpha-tested material as the items need.
 */
#include "game/render/c_renderer_shadow_pass.h"

#include "game/world/c_scene.h"
#include "game/world/doors/c_scene_door_object.h"
#include "engine/gpu/mm_camera.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_gl_calls.h"
#include "engine/gpu/mm_material_shadow.h"
#include "engine/gpu/mm_material_shadow_alpha.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/gpu/mm_texture.h"

#include <cmath>

namespace {

// Sets the transform on whichever material is current, so the caller has to bind one first.
void draw_buffer(mm_context* context, mm_render_buffer* buffer, const mm_transform& transform)
{
    context->bind_render_buffer(buffer);
    context->current_material->set_world(transform);
    mm_gl().draw_triangles(int(buffer->indices.count()));
}

} // namespace

void c_renderer_make_camera_current(mm_context* context, mm_camera* camera)
{
    if (context->current_camera == camera)
        return;
    context->current_camera = camera;
    camera->update(context->aspect);
    // The bound material uploaded the previous camera's matrices; binding it
    // again must upload this camera's.
    context->bind_material(nullptr);
}

void c_renderer_place_main_light(mm_context* context, c_scene* scene, mm_camera* camera, int shadow_size)
{
    c_renderer_make_camera_current(context, camera);
    const mm_vec3 forward = camera->forward;
    const mm_vec3 eye = camera->position;
    const mm_vec3 d = forward * 100.0f;
    // Only a view that meets the plane z = 0 ahead has a ground point; one
    // along the plane would divide by about 0.
    mm_vec3 ground;
    // With eye.z at -16 and forward.z at 0.8, d.z is 80 and the factor 0.2, which lands on z = 0.
    // When the test fails, ground keeps its default value.
    if (d.z >= 1.1920929e-7f)
        ground = eye + d * (eye.z / -d.z);

    c_scene_light_directional& light = scene->lights.directional;
    const mm_mat3& axes = light.rotation;
    // The light stands 32 units back, along its own direction, from a point 24 units further along
    // the view than the ground point.
    mm_vec3 position = ground + forward * 24.0f - axes.rows[2] * 32.0f;
    // Whole texels of the shadow map along each light axis, so the map's
    // texels stay put on the ground as the view moves.
    const float step = 64.0f / float(shadow_size);
    mm_vec3 snapped;
    for (int i = 0; i < 3; ++i) {
        // Rounds to the nearest texel: with a 2048 map, step is 0.03125 and 10.02 becomes
        // 10.03125.
        float along = floorf(mm_vec3_dot(axes.rows[i], position) / step + 0.5f) * step;
        snapped = snapped + axes.rows[i] * along;
    }
    light.position = snapped;
    light.forward = axes.rows[2];
    // The 64 in step is this box's width, 32 + 32, so the two must change together.
    light.left = -32.0f;
    light.right = 32.0f;
    light.bottom = -32.0f;
    light.top = 32.0f;
    light.far = 96.0f;
}

void c_renderer_draw_shadow_casters(mm_context* context, c_scene* scene, mm_camera* camera,
                                    mm_material_shadow& shadow, mm_material_shadow_alpha& shadow_alpha)
{
    mm_array<mm_plane> planes;
    camera->get_frustum(context->aspect, planes);
    mm_array<c_scene_draw_item> items;
    mm_array<c_scene_mesh_draw_entry> entries;
    mm_array<c_scene_door_object*> doors;
    scene->meshes.collect_visible(planes, items);
    scene->meshes.collect_visible_groups(planes, entries, false, true, false, false);
    scene->meshes.collect_visible_groups(planes, entries, false, false, true, false);
    scene->doors.collect_visible(planes, doors);

    context->bind_material(&shadow);
    for (uint32_t i = 0; i < entries.count(); ++i)
        draw_buffer(context, entries[i].buffer, entries[i].transform);
    for (uint32_t i = 0; i < items.count(); ++i) {
        const c_scene_draw_item& item = items[i];
        if (item.alpha) {
            context->bind_material(&shadow_alpha);
            shadow_alpha.set_texture(mm_material_shadow_alpha::TEXTURE_ALPHA, 0, item.alpha->texture);
        } else {
            context->bind_material(&shadow);
        }
        draw_buffer(context, item.buffer, item.transform);
    }
    // The last item may have left shadow_alpha bound, and door leaves are drawn without an alpha
    // texture.
    context->bind_material(&shadow);
    for (uint32_t i = 0; i < doors.count(); ++i) {
        if (doors[i]->leaf_buffer)
            draw_buffer(context, doors[i]->leaf_buffer, doors[i]->leaf_transform);
    }
}


#include "c_renderer_deferred.h"

#include "c_scene.h"
#include "mm_camera.h"
#include "mm_context.h"
#include "mm_frame_buffer.h"
#include "mm_quad.h"
#include "mm_render_buffer.h"
#include "mm_render_target.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const uint32_t QUAD_MASK = 5; // position and coordinate 0
const uint16_t QUAD_INDICES[6] = {1, 0, 3, 3, 2, 1};

// A queued format-5 quad with the given corners and texture coordinates.
mm_render_buffer* create_quad(mm_context* context, float x0, float x1, float y0, float y1, float u_left, float u_right,
    float v_bottom, float v_top)
{
    mm_quad quad;
    quad.buffer = context->queue_load(new mm_render_buffer(QUAD_MASK, 4, 6));
    memcpy(quad.buffer->indices.data(), QUAD_INDICES, sizeof QUAD_INDICES);
    quad.set_positions(x0, x1, y0, y1);
    quad.set_uvs(u_left, u_right, v_bottom, v_top);
    return quad.buffer;
}

} // namespace

void c_renderer_deferred::init(mm_context* context)
{
    debug_view = 0;
    create_frame_buffers(context);
    shadow_target = context->queue_load(new mm_render_target(mm_render_target::KIND_DEPTH, SHADOW_SIZE, SHADOW_SIZE));
    shadow_frame = context->queue_load(new mm_frame_buffer(SHADOW_SIZE, SHADOW_SIZE, nullptr, shadow_target));
    screen_quad = create_quad(context, -1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    blur_amount = BLUR_AMOUNT;
    noise_amount = NOISE_AMOUNT;

    mm_material_slots* in_order[]
        = {&pass_a, &pass_a_alpha, &lightmap, &lightmap_alpha, &pass_b, &pass_b_alpha, &flat, &main_light, &omni, &spot,
            &spot_volume, &particle, &water, &rain, &post, &composite, &texture, &depth, &depth_alpha, &reflection};
    for (mm_material_slots* material : in_order)
        material->init(context);
    rain.height_offset = 0.0f;
    shadow.program = mm_material_shadow::create_program(context);
    shadow_alpha.program = mm_material_shadow_alpha::create_program(context);

    rain_texture = context->get_texture(mm_file_system::ROOT_CONTENT, "textures/particles/rain.bmp");
    coin_texture = context->get_texture(mm_file_system::ROOT_CONTENT, "textures/particles/coins.bmp");
    coin_quad = create_quad(context, -1.0f, 1.0f, -1.0f, 1.0f, 0.05f, 0.95f, 0.05f, 0.95f);
    splash_texture = context->get_texture(mm_file_system::ROOT_CONTENT, "textures/particles/splash.bmp");
    for (int i = 0; i < SPLASH_QUAD_COUNT; ++i) {
        float column = float(i % 4);
        float row = float(3 - i / 4);
        splash_quads[i] = create_quad(
            context, -0.5f, 0.5f, -0.2f, 0.8f, column / 4.0f, (column + 1.0f) / 4.0f, row / 4.0f, (row + 1.0f) / 4.0f);
    }
    puddle_texture = context->get_texture(mm_file_system::ROOT_CONTENT, "textures/puddles/puddle_r.bmp");
}

void c_renderer_deferred::create_frame_buffers(mm_context* context)
{
    frame_width = int32_t(context->window_width);
    frame_height = int32_t(context->window_height);
    depth_buffer = context->queue_load(new mm_render_target(mm_render_target::KIND_DEPTH, frame_width, frame_height));
    depth_target = context->queue_load(new mm_render_target(mm_render_target::KIND_RGBA, frame_width, frame_height));
    color_target = context->queue_load(new mm_render_target(mm_render_target::KIND_RGBA, frame_width, frame_height));
    normal_target = context->queue_load(new mm_render_target(mm_render_target::KIND_RGBA, frame_width, frame_height));
    light_target = context->queue_load(new mm_render_target(mm_render_target::KIND_RGBA, frame_width, frame_height));
    depth_frame = context->queue_load(new mm_frame_buffer(frame_width, frame_height, depth_target, depth_buffer));
    color_frame = context->queue_load(new mm_frame_buffer(frame_width, frame_height, color_target, depth_buffer));
    normal_frame = context->queue_load(new mm_frame_buffer(frame_width, frame_height, normal_target, depth_buffer));
    light_frame = context->queue_load(new mm_frame_buffer(frame_width, frame_height, light_target, depth_buffer));
}

void c_renderer_deferred::update(mm_context* context)
{
    int32_t width = int32_t(context->window_width);
    int32_t height = int32_t(context->window_height);
    // A minimised window has no area to draw into: the old G-buffer waits
    // for the window to come back rather than frame buffers nothing fits.
    if ((width != frame_width || height != frame_height) && width > 0 && height > 0) {
        mm_resource* window_sized[] = {depth_frame, color_frame, normal_frame, light_frame, depth_buffer, depth_target,
            color_target, normal_target, light_target};
        for (mm_resource* resource : window_sized)
            context->resource_queue.remove(resource);
        create_frame_buffers(context);
    }
    rain.height_offset = fmodf(rain.height_offset + RAIN_STEP, RAIN_PERIOD);
}

mm_string c_renderer_deferred::get_stats() const
{
    char text[256];
    snprintf(text, sizeof text,
        "meshes: %d\nanims: %d\nomnis: %d\nspots: %d\nscene tris: %d\nalpha tris: %d\ncut tris: %d\n"
        "shadow tris: %d\nadditive tris: %d\nrain tris: %d\nshroud tris: %d",
        mesh_count, anim_count, omni_count, spot_count, scene_tris, alpha_tris, cut_tris, shadow_tris, additive_tris,
        rain_tris, shroud_tris);
    return mm_string(text);
}

void c_renderer_deferred::next_debug_view()
{
    debug_view = (debug_view + 1) % DEBUG_VIEW_COUNT;
}

void c_renderer_deferred::make_camera_current(mm_context* context, mm_camera* camera)
{
    if (context->current_camera == camera)
        return;
    context->current_camera = camera;
    camera->update(context->aspect);
    // The bound material uploaded the previous camera's matrices; binding it
    // again must upload this camera's.
    context->bind_material(nullptr);
}

void c_renderer_deferred::place_main_light(mm_context* context, c_scene* scene, mm_camera* camera)
{
    make_camera_current(context, camera);
    const mm_vec3 forward = camera->forward;
    const mm_vec3 eye = camera->position;
    const mm_vec3 d = forward * 100.0f;
    // Only a view that meets the plane z = 0 ahead has a ground point; one
    // along the plane would divide by about 0.
    mm_vec3 ground;
    if (d.z >= 1.1920929e-7f)
        ground = eye + d * (eye.z / -d.z);

    c_scene_light_directional& light = scene->lights.directional;
    const mm_mat3& axes = light.rotation;
    mm_vec3 position = ground + forward * 24.0f - axes.rows[2] * 32.0f;
    // Whole texels of the shadow map along each light axis, so the map's
    // texels stay put on the ground as the view moves.
    const float step = 64.0f / float(shadow_target->height);
    mm_vec3 snapped;
    for (int i = 0; i < 3; ++i) {
        float along = floorf(mm_vec3_dot(axes.rows[i], position) / step + 0.5f) * step;
        snapped = snapped + axes.rows[i] * along;
    }
    light.position = snapped;
    light.forward = axes.rows[2];
    light.left = -32.0f;
    light.right = 32.0f;
    light.bottom = -32.0f;
    light.top = 32.0f;
    light.far = 96.0f;
}

/*
 * Draws a scene by deferred shading: surfaces are first laid down as depth, normals and colour in
 * window-sized targets, then lit from those images. render poses the characters and props,
 * collects what the viewer can see, fills the shadow maps, runs the depth, normal and colour
 * passes in that order, and adds up the sun, omni and spot lights in light_target. The window then
 * gets either a debug image or the post-processed picture with water, smoke, additive sprites,
 * rain, flashes and light volumes blended on top. The passes share one depth buffer, the draw
 * lists made by prepare_scene and a good deal of OpenGL state, so their order matters. init must
 * run before the rest, and update remakes the window-sized targets when the window changes size.
 */
#include "game/render/c_renderer_deferred.h"

#include "game/render/c_deferred_light_math.h"
#include "game/render/c_renderer_place_torch.h"
#include "game/render/c_renderer_shadow_pass.h"
#include "game/world/c_scene.h"
#include "game/world/doors/c_scene_door_object.h"
#include "game/world/c_scene_muzzle_flash_object.h"
#include "engine/gpu/mm_camera_orthographic.h"
#include "engine/gpu/mm_gl_calls.h"
#include "platform/system/mm_random.h"
#include "engine/gpu/mm_texture.h"
#include "engine/gpu/mm_camera.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_frame_buffer.h"
#include "engine/gpu/mm_quad.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/gpu/mm_render_target.h"

#include <GL/glew.h>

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
    // The data is filled in after the buffer is queued, so this must all happen before the queue
    // gets round to loading it.
    quad.buffer = context->queue_load(new mm_render_buffer(QUAD_MASK, 4, 6));
    memcpy(quad.buffer->indices.data(), QUAD_INDICES, sizeof QUAD_INDICES);
    quad.set_positions(x0, x1, y0, y1);
    quad.set_uvs(u_left, u_right, v_bottom, v_top);
    return quad.buffer;
}

} // namespace

// Sets up what lives as long as the renderer. The shadow map has a fixed size, so it is made here
// and not in create_frame_buffers, which runs again on a resize.
void c_renderer_deferred::init(mm_context* context)
{
    debug_view = 0;
    create_frame_buffers(context);
    shadow_target = context->queue_load(new mm_render_target(mm_render_target::KIND_DEPTH, SHADOW_SIZE, SHADOW_SIZE));
    shadow_frame = context->queue_load(new mm_frame_buffer(SHADOW_SIZE, SHADOW_SIZE, nullptr, shadow_target));
    screen_quad = create_quad(context, -1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    blur_amount = BLUR_AMOUNT;
    noise_amount = NOISE_AMOUNT;

    // A new material slot of the class has to be added to this list as well, or it is bound
    // without having been initialised. The two shadow materials are not in it, because they take
    // their programs from static functions just below.
    mm_material_slots* in_order[]
        = {&pass_a, &pass_a_alpha, &lightmap, &lightmap_alpha, &pass_b, &pass_b_alpha, &flat, &main_light, &omni, &spot,
            &spot_volume, &particle, &water, &rain, &post, &composite, &texture, &depth, &depth_alpha, &reflection};
    for (mm_material_slots* material : in_order)
        material->init(context);
    // update adds to this offset from its previous value, so it needs a defined start.
    rain.height_offset = 0.0f;
    shadow.program = mm_material_shadow::create_program(context);
    shadow_alpha.program = mm_material_shadow_alpha::create_program(context);

    rain_texture = context->get_texture(mm_file_system::ROOT_CONTENT, "textures/particles/rain.bmp");
    coin_texture = context->get_texture(mm_file_system::ROOT_CONTENT, "textures/particles/coins.bmp");
    // The coordinates run from 0.05 to 0.95, which leaves out a twentieth of the texture along
    // each edge.
    coin_quad = create_quad(context, -1.0f, 1.0f, -1.0f, 1.0f, 0.05f, 0.95f, 0.05f, 0.95f);
    splash_texture = context->get_texture(mm_file_system::ROOT_CONTENT, "textures/particles/splash.bmp");
    // One quad for each cell of a four-column atlas, indexed later by a splash's age. Rows are
    // taken from the highest v downwards: i = 0 is column 0, row 3, with v from 0.75 to 1, and i =
    // 5 is column 1, row 2, with u from 0.25 to 0.5 and v from 0.5 to 0.75.
    for (int i = 0; i < SPLASH_QUAD_COUNT; ++i) {
        float column = float(i % 4);
        float row = float(3 - i / 4);
        // With y from -0.2 to 0.8 the splash's position sits a fifth of the way up the quad, not
        // at its centre.
        splash_quads[i] = create_quad(
            context, -0.5f, 0.5f, -0.2f, 0.8f, column / 4.0f, (column + 1.0f) / 4.0f, row / 4.0f, (row + 1.0f) / 4.0f);
    }
    puddle_texture = context->get_texture(mm_file_system::ROOT_CONTENT, "textures/puddles/puddle_r.bmp");
}

// Makes whatever depends on the window's size and records that size for update to compare with. A
// resource added here must also join the removal list in update, or the old one stays queued after
// a resize.
void c_renderer_deferred::create_frame_buffers(mm_context* context)
{
    frame_width = int32_t(context->window_width);
    frame_height = int32_t(context->window_height);
    // This one depth buffer is attached to all four frames below. That sharing lets the normal and
    // colour passes test against the depth laid down by the depth pass.
    depth_buffer = context->queue_load(new mm_render_target(mm_render_target::KIND_DEPTH, frame_width, frame_height));
    // Depth is kept a second time as an ordinary colour image. Later passes can then sample it as
    // a texture while depth_buffer itself is attached for testing.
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
        // The frame buffers come before the targets they were built on, so no queued frame refers
        // to a target that has already been removed.
        mm_resource* window_sized[] = {depth_frame, color_frame, normal_frame, light_frame, depth_buffer, depth_target,
            color_target, normal_target, light_target};
        for (mm_resource* resource : window_sized)
            context->resource_queue.remove(resource);
        // Overwrites the pointers just removed and stores the new size, so the next update finds
        // nothing to do.
        create_frame_buffers(context);
    }
    // The remainder keeps the offset below RAIN_PERIOD however long the program runs, so the float
    // does not grow and lose precision.
    rain.height_offset = fmodf(rain.height_offset + RAIN_STEP, RAIN_PERIOD);
}

// Reports the counts left by the latest render, which resets and refills them.
mm_string c_renderer_deferred::get_stats()
{
    // The labels and line breaks take 125 characters and eleven 32-bit numbers at most 121 more,
    // so the text and its terminator fit. A further line needs this sum done again.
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
    // After the last view the remainder leads back to 0, which is the normal picture and not a
    // debug view.
    debug_view = (debug_view + 1) % DEBUG_VIEW_COUNT;
}

void c_renderer_deferred::make_camera_current(mm_context* context, mm_camera* camera)
{
    c_renderer_make_camera_current(context, camera);
}

void c_renderer_deferred::place_main_light(mm_context* context, c_scene* scene, mm_camera* camera)
{
    c_renderer_place_main_light(context, scene, camera, shadow_target->height);
}

namespace {

// Bind, hand the transform to the bound material, draw every index; the
// triangles go to tris when given.
void draw_buffer(mm_context* context, mm_render_buffer* buffer, const mm_transform& transform, int32_t* tris = nullptr)
{
    context->bind_render_buffer(buffer);
    // The transform goes to whichever material was bound last, so callers must bind theirs before
    // drawing.
    context->current_material->set_world(transform);
    uint32_t indices = buffer->indices.count();
    mm_gl().draw_triangles(int(indices));
    if (tris)
        *tris += int32_t(indices / 3);
}

using model_drawer = void (mm_model_instance::*)(mm_context*, const mm_model_draw_list&) const;

// The props' lists, then every character's visual, with one of the
// instance's list drawers; both sides of each face.
void draw_models(mm_context* context, c_scene* scene, const mm_array<c_renderer_deferred_model>& props,
    model_drawer draw)
{
    // The caller chooses the material and binds it first; the drawer passed in decides which
    // textures of the list are used with it.
    const mm_gl_calls& gl = mm_gl();
    gl.disable(GL_CULL_FACE);
    for (uint32_t i = 0; i < props.count(); ++i)
        (props[i].instance->*draw)(context, *props[i].list);
    // Characters are drawn without a frustum test, unlike the props, whose array has been culled
    // already. Their lists date from prepare_scene in the same frame.
    for (auto* n = scene->characters.objects.head(); n; n = n->next) {
        c_scene_character_visual& visual = n->payload->visual;
        (visual.view_instance().*draw)(context, visual.draw_list);
    }
    // Culling is switched on whatever it was before, so code that needs it off, as the shadow
    // passes do, must not draw through here.
    gl.enable(GL_CULL_FACE);
}

void draw_entries(mm_context* context, const mm_array<c_scene_mesh_draw_entry>& entries, int32_t* tris = nullptr)
{
    for (uint32_t i = 0; i < entries.count(); ++i)
        draw_buffer(context, entries[i].buffer, entries[i].transform, tris);
}

// Name 0 is OpenGL's unbound texture. Binding it for a missing map clears the unit, so a surface
// does not pick up the texture of the one drawn before it.
uint32_t texture_name(const mm_texture* texture)
{
    return texture ? texture->texture : 0;
}

// A sphere is outside once it lies wholly behind one plane. With normal (1, 0, 0), d = 2, a centre
// at x = -1 and radius 2, the sum is -1 + 2 = 1, less than 2, so it is rejected. The test errs
// towards drawing: a sphere beyond a corner may be behind no single plane and still pass.
bool sphere_outside(const mm_array<mm_plane>& planes, const mm_vec3& centre, float radius)
{
    for (uint32_t i = 0; i < planes.count(); ++i) {
        if (planes[i].d > mm_vec3_dot(planes[i].normal, centre) + radius)
            return true;
    }
    return false;
}

// Two successive draws of the program's generator, each in [0, 1].
void random_pair(float& r1, float& r2)
{
    // Separate statements fix which draw comes first; as two arguments of one call their order
    // would be unspecified. Each pair also advances the shared generator, so the numbers a frame
    // uses up depend on how many omnis are in view.
    r1 = float(mm_rand()) / 32767.0f;
    r2 = float(mm_rand()) / 32767.0f;
}

// The debug views: mode of the texture material for views 1 to 7.
const int DEBUG_MODES[c_renderer_deferred::DEBUG_VIEW_COUNT] = {0, 2, 6, 3, 4, 5, 1, 7};

} // namespace

void c_renderer_deferred::render(mm_context* context, c_scene* scene, mm_camera* camera, bool draw_shroud)
{
    const mm_gl_calls& gl = mm_gl();
    // Must come first: the prop and shadow collection below point into the draw lists filled here.
    prepare_scene(context, scene);

    // Collection against the view frustum.
    mm_array<mm_plane> planes;
    camera->get_frustum(context->aspect, planes);
    mm_array<c_scene_light_spot*> spots;
    // The spots kept here serve three times: for their shadow maps, for the light pass and for the
    // visible beams. A spot out of view does not get its shadow map redrawn.
    for (auto* n = scene->lights.spots.head(); n; n = n->next) {
        if (n->payload->is_visible(planes))
            *spots.add() = n->payload;
    }
    mm_array<c_scene_light_omni*> omnis;
    for (auto* n = scene->lights.omnis.head(); n; n = n->next) {
        // An omni's range is its bounding sphere, so a light whose centre is off screen is kept as
        // long as its reach touches the view.
        if (!sphere_outside(planes, n->payload->position, n->payload->range))
            *omnis.add() = n->payload;
    }
    mm_array<c_scene_draw_item> items, additive, puddles;
    mm_array<c_scene_mesh_draw_entry> cut, casters_only, rain_entries, water_surfaces, water_volumes, shroud;
    scene->meshes.collect_visible(planes, items);
    // The four flags pick the groups; going by the lists they fill here, they stand for shroud,
    // cut, casters only and rain, in that order.
    scene->meshes.collect_visible_groups(planes, cut, false, true, false, false);
    scene->meshes.collect_visible_groups(planes, casters_only, false, false, true, false);
    scene->meshes.collect_visible_group3(planes, additive);
    scene->meshes.collect_visible_groups(planes, rain_entries, false, false, false, true);
    scene->meshes.collect_visible_group7(planes, puddles);
    scene->meshes.collect_visible_group5(planes, water_surfaces);
    scene->meshes.collect_visible_group6(planes, water_volumes);
    if (draw_shroud)
        scene->meshes.collect_visible_groups(planes, shroud, true, false, false, false);
    // Machinery is appended to the same list as the visible meshes without being given the
    // frustum, and from here on it is treated like them.
    scene->machinery.collect_draw_items(items);
    mm_array<c_scene_door_object*> doors;
    scene->doors.collect_visible(planes, doors);
    mm_array<c_scene_smoke_effect*> smoke;
    scene->smoke.collect_visible(planes, smoke);
    mm_array<c_renderer_deferred_model> props;
    collect_props(scene, planes, props);

    // A coin in a beam glints wherever the camera looks.
    for (uint32_t i = 0; i < scene->coins.count(); ++i) {
        const c_scene_coin& coin = scene->coins[i];
        if (coin.lit)
            *additive.add() = {coin_quad, coin.transform, coin_texture, nullptr, nullptr};
    }
    for (uint32_t i = 0; i < scene->sprites.count(); ++i) {
        const c_scene_sprite& sprite = scene->sprites[i];
        if (sprite.visible && !sphere_outside(planes, sprite.centre, sprite.radius))
            *additive.add() = {sprite.quad, sprite.transform, sprite.texture, nullptr, nullptr};
    }
    // Runs before the walk below, so a splash it retires is not drawn in this frame.
    scene->positions.update_splashes(planes);
    for (auto* n = scene->positions.splash_particles.head(); n; n = n->next) {
        const c_scene_position_splash* splash = n->payload;
        // update_splashes retires a splash before its age leaves the atlas.
        if (splash->age >= uint32_t(SPLASH_QUAD_COUNT))
            continue;
        c_scene_draw_item* item = additive.add();
        *item = {splash_quads[splash->age], mm_transform(), splash_texture, nullptr, nullptr};
        item->transform.rotation = splash->rotation;
        item->transform.position = splash->position;
    }
    for (auto* n = scene->positions.flipbooks.head(); n; n = n->next) {
        const c_scene_position_flipbook* book = n->payload;
        if (book->enabled)
            *additive.add() = {book->quad, book->transform, book->texture, nullptr, nullptr};
    }
    mm_array<c_scene_mesh_model_instance*> instances;
    scene->meshes.collect_visible_model_instances(planes, instances);
    for (uint32_t i = 0; i < instances.count(); ++i) {
        const c_scene_mesh_model_instance& instance = *instances[i];
        // Parts are placed relative to their instance. The part is copied for its buffer and
        // textures, and then its transform is replaced by the instance's combined with its own,
        // leaving the shared part untouched.
        for (uint32_t k = 0; k < instance.opaque.count(); ++k) {
            const c_scene_draw_item& part = instance.opaque[k];
            c_scene_draw_item* item = items.add();
            *item = part;
            instance.transform.multiply(part.transform, item->transform);
        }
        // Additive parts keep just their buffer and colour texture, since the additive pass reads
        // neither a normal nor an alpha map.
        for (uint32_t k = 0; k < instance.additive.count(); ++k) {
            const c_scene_draw_item& part = instance.additive[k];
            c_scene_draw_item* item = additive.add();
            *item = {part.buffer, mm_transform(), part.color, nullptr, nullptr};
            instance.transform.multiply(part.transform, item->transform);
        }
    }

    mesh_count = int32_t(items.count() + cut.count());
    spot_count = int32_t(spots.count());
    omni_count = int32_t(omnis.count());
    // Mixes two measures: all characters in the scene, but just the props in view.
    anim_count = int32_t(scene->characters.objects.count() + props.count());
    // The passes below add to these totals, so they start from zero each frame.
    scene_tris = alpha_tris = cut_tris = shadow_tris = additive_tris = rain_tris = shroud_tris = 0;

    // Shadows.
    gl.disable(GL_BLEND);
    // Both sides of a face go into the shadow maps. Culling stays off until the last spot is done.
    gl.disable(GL_CULL_FACE);
    // The sun has to be placed before it is made current, and before its forward direction and
    // view_proj are read for the matrices further down.
    place_main_light(context, scene, camera);
    c_scene_light_directional& sun = scene->lights.directional;
    make_camera_current(context, &sun);
    gl.bind_frame_buffer(shadow_frame->frame_buffer);
    // OpenGL does not keep the viewport with the frame buffer, so it is set by hand for each
    // target of a different size.
    gl.viewport(0, 0, SHADOW_SIZE, SHADOW_SIZE);
    gl.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The light's camera is already current; the camera passed here is the viewer's, and it
    // selects which props cast.
    draw_shadow_casters(context, scene, camera);
    for (uint32_t i = 0; i < spots.count(); ++i) {
        c_scene_light_spot* light = spots[i];
        make_camera_current(context, &light->camera);
        gl.bind_frame_buffer(light->shadow_frame_buffer->frame_buffer);
        gl.viewport(0, 0, light->shadow_frame_buffer->width, light->shadow_frame_buffer->height);
        gl.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw_shadow_casters(context, scene, camera);
    }
    gl.enable(GL_CULL_FACE);

    // View matrices.
    make_camera_current(context, camera);
    const mm_mat4 proj_inverse = camera->projection.inverse();
    mm_vec3 sun_direction = c_deferred_view_direction(camera->view, sun.forward);
    // The light travels along sun.forward; lighting wants the direction from the surface towards
    // the light, so the sign is turned.
    const mm_vec3 view_light_dir = -sun_direction;
    const mm_mat4 view_inverse = camera->view.inverse();
    mm_mat4 view_to_light;
    // Takes a position in view space back to the world and on into the sun's clip space, so a
    // pixel rebuilt from the depth image can be looked up in the shadow map.
    mm_mat4_multiply(view_to_light, sun.view_proj, view_inverse);

    // G-buffer.
    depth_frame->bind_and_clear(0xFFFFFFFF, true);
    // This pass settles which surface owns each pixel. The normal and colour passes only test
    // against its depth, so they have to draw the same lists.
    draw_depth(context, scene, items, cut, shroud, doors, props);
    gl.enable(GL_POLYGON_OFFSET_FILL);
    gl.polygon_offset(0.0f, -2.0f);
    // Depth stays as the depth pass left it. Writing the offset depths would pull surfaces nearer
    // and could hide the ones drawn after them.
    gl.depth_mask(false);
    // The offset alone is lost on a 32-bit depth buffer, where two units
    // round away: a surface drawn again at the depth it wrote must pass.
    gl.depth_func(GL_LEQUAL);
    // Normals come before colour because the colour materials sample normal_target.
    draw_normals(context, scene, items, cut, shroud, doors, props);
    draw_color(context, scene, proj_inverse, items, cut, shroud, doors, props, puddles);
    gl.depth_func(GL_LESS);
    gl.polygon_offset(0.0f, 0.0f);
    gl.disable(GL_POLYGON_OFFSET_FILL);

    // Light accumulation.
    gl.bind_frame_buffer(light_frame->frame_buffer);
    gl.viewport(0, 0, light_frame->width, light_frame->height);
    gl.clear(GL_COLOR_BUFFER_BIT);
    // Lighting works on finished images: the lights read depth from depth_target as a texture, so
    // no depth test is wanted. It stays off until the end of the frame.
    gl.disable(GL_DEPTH_TEST);
    mm_camera_orthographic screen;
    screen.position = {0.0f, 0.0f, -10.0f};
    make_camera_current(context, &screen);

    // Blending is off here, so the sun pass overwrites the pixels its full-screen quad covers and
    // gives the base that the other lights add to.
    context->bind_material(&main_light);
    context->bind_render_buffer(screen_quad);
    main_light.set_textures(depth_target, color_target, normal_target, shadow_target);
    main_light.set_vec3(c_material_deferred_main_light::UNIFORM_LIGHT_COLOR, sun.light_color * sun.light_intensity);
    main_light.set_vec3(
        c_material_deferred_main_light::UNIFORM_AMBIENT_COLOR, sun.ambient_color * sun.ambient_intensity);
    main_light.set_vec3(c_material_deferred_main_light::UNIFORM_FOG_COLOR, sun.fog_color * sun.fog_intensity);
    main_light.set_mat4(c_material_deferred_main_light::UNIFORM_MAT_VIEW_TO_LIGHT, view_to_light);
    main_light.set_vec3(c_material_deferred_main_light::UNIFORM_VIEW_LIGHT_DIR, view_light_dir);
    main_light.set_mat4(c_material_deferred_main_light::UNIFORM_MAT_PROJ_INV, proj_inverse);
    gl.draw_triangles(int(screen_quad->indices.count()));

    // An omni's box is drawn without the depth test: a surface in front of
    // the box (nearer than z 0, where the box is cut, or lying on its face)
    // is within the light's range all the same, and the shader's fall-off
    // to the range, not the box, decides what the light reaches.
    make_camera_current(context, camera);
    gl.enable(GL_BLEND);
    // Lights are summed, so the order of the omnis and spots does not matter.
    gl.blend_func(GL_ONE, GL_ONE);
    for (uint32_t i = 0; i < omnis.count(); ++i) {
        c_scene_light_omni* light = omnis[i];
        context->bind_material(&omni);
        context->bind_render_buffer(light->volume_buffer);
        float r1, r2;
        random_pair(r1, r2);
        omni.set_vec2(c_material_deferred_omni_light::UNIFORM_RAND_OFFSET, r2, r1);
        omni.set_vec2(
            c_material_deferred_omni_light::UNIFORM_SCREEN_SIZE, float(light_frame->width), float(light_frame->height));
        omni.set_textures(depth_target, color_target, normal_target);
        omni.set_light(*camera, *light);
        omni.set_mat4(c_material_deferred_omni_light::UNIFORM_MAT_PROJ_INV, proj_inverse);
        omni.set_float(c_material_deferred_omni_light::UNIFORM_IS_VOLUME, light->volume ? 1.0f : 0.0f);
        if (light->volume_buffer)
            gl.draw_triangles(int(light->volume_buffer->indices.count()));
    }
    for (uint32_t i = 0; i < spots.count(); ++i) {
        c_scene_light_spot* light = spots[i];
        context->bind_material(&spot);
        spot.set_vec2(
            c_material_deferred_spot_light::UNIFORM_SCREEN_SIZE, float(light_frame->width), float(light_frame->height));
        spot.set_textures(depth_target, color_target, normal_target, light->shadow_target);
        spot.set_light(*camera, view_inverse, *light);
        spot.set_mat4(c_material_deferred_spot_light::UNIFORM_MAT_PROJ_INV, proj_inverse);
        // The frustum mesh is modelled in the space of the light's own camera, so that camera's
        // rotation and position put it in the world.
        mm_transform placed;
        placed.rotation = light->camera.rotation;
        placed.position = light->camera.position;
        draw_buffer(context, light->frustum_buffer, placed);
    }
    gl.disable(GL_BLEND);
    gl.blend_func(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The window output is a full-screen quad again and needs the screen camera, not the viewer's.
    make_camera_current(context, &screen);

    // Output to the window.
    gl.bind_frame_buffer(0);
    // This is the window's size, which can differ from the G-buffer's while update is holding on
    // to the old targets.
    gl.viewport(0, 0, int(context->window_width), int(context->window_height));
    if (debug_view > 0 && debug_view < DEBUG_VIEW_COUNT) {
        context->bind_material(&texture);
        context->bind_render_buffer(screen_quad);
        // View and mode numbers differ: view 2 uses mode 6, and view 6 uses mode 1. Views 1 to 5
        // all read color_target, and the mode tells them apart.
        texture.set_int(c_material_deferred_texture::UNIFORM_MODE, DEBUG_MODES[debug_view]);
        const mm_render_target* image
            = debug_view == 6 ? normal_target : (debug_view == 7 ? depth_target : color_target);
        texture.set_texture(c_material_deferred_texture::UNIFORM_TEXTURE, 0, image->texture);
        bool nearest = debug_view == 5;
        // View 5 shows the stored texels without mixing neighbours. The setting applies to the
        // texture bound just above, so it has to follow set_texture.
        if (nearest) {
            gl.tex_parameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gl.tex_parameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        gl.draw_triangles(int(screen_quad->indices.count()));
        // Filtering belongs to the texture, not to the draw. Without this color_target would still
        // be sampled unfiltered by the lights of the next frame.
        if (nearest) {
            gl.tex_parameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            gl.tex_parameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
    } else {
        context->bind_material(&post);
        context->bind_render_buffer(screen_quad);
        post.set_textures(light_target, depth_target, normal_target);
        post.set_vec2(c_material_deferred_post::UNIFORM_INV_SCREEN_SIZE, 1.0f / float(context->window_width),
            1.0f / float(context->window_height));
        float r1, r2;
        random_pair(r1, r2);
        post.set_vec2(c_material_deferred_post::UNIFORM_RAND_OFFSET, r2, r1);
        post.set_float(c_material_deferred_post::UNIFORM_BLUR_AMOUNT, blur_amount);
        post.set_float(c_material_deferred_post::UNIFORM_NOISE_AMOUNT, noise_amount);
        gl.draw_triangles(int(screen_quad->indices.count()));
        // Effects go over the picture after post-processing, so its blur and noise do not touch
        // them. A debug view skips them altogether, and with that the ageing of muzzle flashes by
        // drawing.
        draw_effects(context, scene, camera, view_inverse, proj_inverse, spots, smoke, additive, rain_entries,
            water_surfaces, water_volumes);
    }
    // glClear leaves depth alone while the depth mask is off, so the next frame's shadow and depth
    // clears rely on this.
    gl.depth_mask(true);
    gl.enable(GL_DEPTH_TEST);
    gl.enable(GL_BLEND);
    // The local screen camera goes with this frame.
    if (context->current_camera == &screen)
        context->current_camera = nullptr;
}

void c_renderer_deferred::prepare_scene(mm_context* context, c_scene* scene)
{
    for (auto* n = scene->characters.objects.head(); n; n = n->next) {
        c_scene_character_object* character = n->payload;
        // The same facing goes to the figure and to its torch, so the two cannot disagree within a
        // frame.
        const bool facing = character->walker.facing;
        character->visual.prepare_draw(context, facing, character->position);
        c_renderer_place_torch(context, character, facing, 1.0f);
    }
    // Every prop is posed, seen or not.
    const uint32_t prop_count = scene->anims.anims.count();
    // The array only grows, and list i belongs to anims[i]; collect_props counts on that pairing.
    // Resizing happens here, before any pointer into the array is handed out for the frame.
    if (prop_draw_lists.count() < prop_count)
        prop_draw_lists.resize(prop_count);
    for (uint32_t i = 0; i < prop_count; ++i)
        scene->anims.anims[i]->build_draw_list(context, prop_draw_lists[i]);
}

// Pairs each visible prop with the list prepare_scene built for it. The result holds pointers into
// the scene and prop_draw_lists, so it is good for the current frame only.
void c_renderer_deferred::collect_props(
    c_scene* scene, const mm_array<mm_plane>& planes, mm_array<c_renderer_deferred_model>& out)
{
    mm_array<c_scene_anim_object*> visible;
    scene->anims.collect_visible(planes, visible);
    // The seen props come in the scene's order: one walk pairs each with its
    // list.
    const uint32_t prop_count = scene->anims.anims.count();
    uint32_t index = 0;
    for (uint32_t i = 0; i < visible.count(); ++i) {
        // index never goes back. With props A, B, C, D and B and D visible, it stops at 1 and then
        // at 3. A visible list in another order would run it off the end.
        while (index < prop_count && scene->anims.anims[index] != visible[i])
            ++index;
        // Past the end there is no list to pair with, and the later props could not be found
        // either, so the walk stops.
        if (index >= prop_count || index >= prop_draw_lists.count())
            break;
        *out.add() = {&visible[i]->instance, &prop_draw_lists[index]};
    }
}

// Draws into the shadow map and with the light camera the caller has set up; it runs once for the
// sun and once for each visible spot.
void c_renderer_deferred::draw_shadow_casters(mm_context* context, c_scene* scene, mm_camera* camera)
{
    c_renderer_draw_shadow_casters(context, scene, camera, shadow, shadow_alpha);
    // Props and characters cast through their alpha textures.
    mm_array<mm_plane> planes;
    camera->get_frustum(context->aspect, planes);
    mm_array<c_renderer_deferred_model> props;
    collect_props(scene, planes, props);
    // The call above was handed both shadow materials, so the one needed here is bound explicitly.
    context->bind_material(&shadow_alpha);
    shadow_alpha.set_int(mm_material_shadow_alpha::TEXTURE_ALPHA, 0);
    for (uint32_t i = 0; i < props.count(); ++i)
        props[i].instance->draw_list_alpha(context, *props[i].list);
    // All characters cast, in view or not, so a shadow can reach into the picture from someone
    // outside it.
    for (auto* n = scene->characters.objects.head(); n; n = n->next) {
        c_scene_character_visual& visual = n->payload->visual;
        visual.view_instance().draw_list_alpha(context, visual.draw_list);
    }
}

void c_renderer_deferred::draw_depth(mm_context* context, c_scene* scene, const mm_array<c_scene_draw_item>& items,
    const mm_array<c_scene_mesh_draw_entry>& cut, const mm_array<c_scene_mesh_draw_entry>& shroud,
    const mm_array<c_scene_door_object*>& doors, const mm_array<c_renderer_deferred_model>& props)
{
    context->bind_material(&depth);
    // Triangles are counted in this pass; the normal and colour passes draw the same surfaces
    // without a counter, so nothing is counted twice.
    draw_entries(context, cut, &cut_tris);
    draw_entries(context, shroud, &shroud_tris);
    for (uint32_t i = 0; i < items.count(); ++i) {
        // An item with an alpha texture waits for the cut-out material below; the two loops share
        // the list and each item is drawn in one of them.
        if (!items[i].alpha)
            draw_buffer(context, items[i].buffer, items[i].transform, &scene_tris);
    }
    context->bind_material(&depth_alpha);
    depth_alpha.set_int(c_material_deferred_depth_alpha::UNIFORM_TEXTUREALPHA, 0);
    for (uint32_t i = 0; i < items.count(); ++i) {
        if (items[i].alpha) {
            mm_gl_bind_texture_unit(0, items[i].alpha->texture);
            draw_buffer(context, items[i].buffer, items[i].transform, &alpha_tris);
        }
    }
    // Door leaves are solid, so the plain material comes back for them. A door without a leaf
    // buffer has nothing to draw.
    context->bind_material(&depth);
    for (uint32_t i = 0; i < doors.count(); ++i) {
        if (doors[i]->leaf_buffer)
            draw_buffer(context, doors[i]->leaf_buffer, doors[i]->leaf_transform, &scene_tris);
    }
    // Props and characters go through their alpha textures, and draw_models relies on this
    // material being bound.
    context->bind_material(&depth_alpha);
    depth_alpha.set_int(c_material_deferred_depth_alpha::UNIFORM_TEXTUREALPHA, 0);
    draw_models(context, scene, props, &mm_model_instance::draw_list_alpha);
}

void c_renderer_deferred::draw_normals(mm_context* context, c_scene* scene, const mm_array<c_scene_draw_item>& items,
    const mm_array<c_scene_mesh_draw_entry>& cut, const mm_array<c_scene_mesh_draw_entry>& shroud,
    const mm_array<c_scene_door_object*>& doors, const mm_array<c_renderer_deferred_model>& props)
{
    // The second argument is true for depth_frame alone. Here the depth of the pass before must
    // survive, because the surfaces are tested against it.
    normal_frame->bind_and_clear(0x00000000, false);
    context->bind_material(&flat);
    // Cut and shroud surfaces carry no normal map, so they all get one constant value.
    flat.set_color(0x007F007F);
    draw_entries(context, cut);
    draw_entries(context, shroud);
    context->bind_material(&pass_b);
    for (uint32_t i = 0; i < items.count(); ++i) {
        if (!items[i].alpha) {
            pass_b.set_texture(c_material_deferred_pass_b::UNIFORM_TEXTURE, 0, texture_name(items[i].normal));
            draw_buffer(context, items[i].buffer, items[i].transform);
        }
    }
    for (uint32_t i = 0; i < doors.count(); ++i) {
        if (doors[i]->leaf_buffer) {
            // The doors still use pass_b, whose texture is read from unit 0.
            mm_gl_bind_texture_unit(0, texture_name(doors[i]->leaf_normal));
            draw_buffer(context, doors[i]->leaf_buffer, doors[i]->leaf_transform);
        }
    }
    context->bind_material(&pass_b_alpha);
    // Unit 0 holds the normal map and unit 1 the alpha map for all items of the loop below; just
    // the bindings change from item to item.
    pass_b_alpha.set_int(c_material_deferred_pass_b_alpha::UNIFORM_TEXTURE_NORMAL, 0);
    pass_b_alpha.set_int(c_material_deferred_pass_b_alpha::UNIFORM_TEXTURE_ALPHA, 1);
    for (uint32_t i = 0; i < items.count(); ++i) {
        if (items[i].alpha) {
            mm_gl_bind_texture_unit(0, texture_name(items[i].normal));
            mm_gl_bind_texture_unit(1, items[i].alpha->texture);
            draw_buffer(context, items[i].buffer, items[i].transform);
        }
    }
    draw_models(context, scene, props, &mm_model_instance::draw_list_normal);
}

void c_renderer_deferred::draw_color(mm_context* context, c_scene* scene, const mm_mat4& proj_inverse,
    const mm_array<c_scene_draw_item>& items, const mm_array<c_scene_mesh_draw_entry>& cut,
    const mm_array<c_scene_mesh_draw_entry>& shroud, const mm_array<c_scene_door_object*>& doors,
    const mm_array<c_renderer_deferred_model>& props, const mm_array<c_scene_draw_item>& puddles)
{
    const mm_gl_calls& gl = mm_gl();
    color_frame->bind_and_clear(0xFF0F0000, false);
    // Cut and shroud surfaces get a flat colour, in step with the flat normal they were given.
    context->bind_material(&flat);
    flat.set_color(0x000F0000);
    draw_entries(context, cut);
    draw_entries(context, shroud);

    context->bind_material(&pass_a);
    pass_a.set_int(c_material_deferred_pass_a::UNIFORM_TEXTURE, 0);
    // Depth and normals stay on units 1 and 2 for the whole pass, while unit 0 changes with each
    // surface. Neither image is attached to color_frame, so sampling them while drawing is
    // allowed.
    pass_a.set_texture(c_material_deferred_pass_a::UNIFORM_TEXTURE_DEPTH, 1, depth_target->texture);
    pass_a.set_texture(c_material_deferred_pass_a::UNIFORM_TEXTURE_NORMAL, 2, normal_target->texture);
    pass_a.set_vec2(
        c_material_deferred_pass_a::UNIFORM_SCREEN_SIZE, float(color_frame->width), float(color_frame->height));
    pass_a.set_mat4(c_material_deferred_pass_a::UNIFORM_MAT_PROJ_INV, proj_inverse);
    for (uint32_t i = 0; i < items.count(); ++i) {
        if (!items[i].alpha) {
            mm_gl_bind_texture_unit(0, texture_name(items[i].color));
            draw_buffer(context, items[i].buffer, items[i].transform);
        }
    }
    for (uint32_t i = 0; i < doors.count(); ++i) {
        if (doors[i]->leaf_buffer) {
            mm_gl_bind_texture_unit(0, texture_name(doors[i]->leaf_diffuse));
            draw_buffer(context, doors[i]->leaf_buffer, doors[i]->leaf_transform);
        }
    }
    context->bind_material(&pass_a_alpha);
    pass_a_alpha.set_int(c_material_deferred_pass_a_alpha::UNIFORM_TEXTURE_DIFFUSE, 0);
    pass_a_alpha.set_int(c_material_deferred_pass_a_alpha::UNIFORM_TEXTURE_ALPHA, 1);
    // Unit 1 now belongs to the alpha map, so depth and normals move up to units 2 and 3 and have
    // to be set again for this material.
    pass_a_alpha.set_texture(c_material_deferred_pass_a_alpha::UNIFORM_TEXTURE_DEPTH, 2, depth_target->texture);
    pass_a_alpha.set_texture(c_material_deferred_pass_a_alpha::UNIFORM_TEXTURE_NORMAL, 3, normal_target->texture);
    pass_a_alpha.set_vec2(
        c_material_deferred_pass_a_alpha::UNIFORM_SCREEN_SIZE, float(color_frame->width), float(color_frame->height));
    pass_a_alpha.set_mat4(c_material_deferred_pass_a_alpha::UNIFORM_MAT_PROJ_INV, proj_inverse);
    for (uint32_t i = 0; i < items.count(); ++i) {
        if (items[i].alpha) {
            mm_gl_bind_texture_unit(0, texture_name(items[i].color));
            mm_gl_bind_texture_unit(1, items[i].alpha->texture);
            draw_buffer(context, items[i].buffer, items[i].transform);
        }
    }
    draw_models(context, scene, props, &mm_model_instance::draw_list_color);

    gl.enable(GL_BLEND);
    // The source is added at full strength and its alpha just fades what lies beneath. Puddles are
    // blended into color_target before the lights run, so they are lit along with the floor.
    gl.blend_func(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.enable(GL_POLYGON_OFFSET_FILL);
    // A puddle lies on a surface whose depth is already written; the offset brings it slightly
    // nearer so that it passes the test.
    gl.polygon_offset(0.0f, -2.0f);
    context->bind_material(&reflection);
    reflection.set_float(c_material_deferred_reflection::UNIFORM_BLEND_SCALE, 128.0f);
    for (uint32_t i = 0; i < puddles.count(); ++i) {
        reflection.set_texture(
            c_material_deferred_reflection::UNIFORM_TEXTURE_REFLECT, 0, texture_name(puddle_texture));
        reflection.set_texture(
            c_material_deferred_reflection::UNIFORM_TEXTURE_DIFFUSE, 1, texture_name(puddles[i].color));
        draw_buffer(context, puddles[i].buffer, puddles[i].transform, &additive_tris);
    }
    // Polygon offset is off when this returns, so nothing after the puddles in the G-buffer stage
    // may count on it.
    gl.polygon_offset(0.0f, 0.0f);
    gl.disable(GL_POLYGON_OFFSET_FILL);
    gl.disable(GL_BLEND);
    gl.blend_func(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void c_renderer_deferred::draw_effects(mm_context* context, c_scene* scene, mm_camera* camera,
    const mm_mat4& view_inverse, const mm_mat4& proj_inverse, const mm_array<c_scene_light_spot*>& spots,
    const mm_array<c_scene_smoke_effect*>& smoke, const mm_array<c_scene_draw_item>& additive, const mm_array<c_scene_mesh_draw_entry>& rain_entries,
    const mm_array<c_scene_mesh_draw_entry>& water_surfaces, const mm_array<c_scene_mesh_draw_entry>& water_volumes)
{
    const mm_gl_calls& gl = mm_gl();
    const float width = float(context->window_width);
    const float height = float(context->window_height);
    make_camera_current(context, camera);
    // Depth testing is off here and the window does not hold the G-buffer's depth. Most effects
    // are handed depth_target as a texture instead, to find what stands in front of them.
    gl.depth_mask(false);
    gl.enable(GL_BLEND);

    const mm_vec3 fog = scene->lights.directional.fog_color;
    // Each channel is a quarter of its square, which darkens the fog and deepens its tint: 0.8
    // becomes 0.16 and 0.4 becomes 0.04. The sun's fog intensity is not applied.
    const mm_vec3 water_fog = {fog.x * fog.x * 0.25f, fog.y * fog.y * 0.25f, fog.z * fog.z * 0.25f};
    context->bind_material(&water);
    water.set_vec2(c_material_deferred_water::UNIFORM_SCREEN_SIZE, width, height);
    water.set_float(c_material_deferred_water::UNIFORM_BLEND_SCALE, 4.0f);
    water.set_texture(c_material_deferred_water::UNIFORM_TEXTURE_DEPTH, 0, depth_target->texture);
    const mm_array<c_scene_mesh_draw_entry>* water_lists[2] = {&water_surfaces, &water_volumes};
    // Surfaces are drawn first, with the flag at 1 and list 0, then volumes with the flag at 0 and
    // list 1. The water uses the ordinary alpha blending that render restored after the lights.
    for (int surface = 1; surface >= 0; --surface) {
        water.set_vec3(c_material_deferred_water::UNIFORM_CAMERA_POS, camera->position);
        water.set_vec3(c_material_deferred_water::UNIFORM_FOG_COLOR, water_fog);
        water.set_float(c_material_deferred_water::UNIFORM_IS_SURFACE, float(surface));
        draw_entries(context, *water_lists[1 - surface]);
    }

    gl.blend_func(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    context->bind_material(&particle);
    particle.set_vec2(c_material_deferred_particle::UNIFORM_SCREEN_SIZE, width, height);
    particle.set_float(c_material_deferred_particle::UNIFORM_BLEND_SCALE, 4.0f);
    for (uint32_t i = 0; i < smoke.count(); ++i) {
        particle.set_texture(c_material_deferred_particle::UNIFORM_TEXTURE_DEPTH, 0, depth_target->texture);
        particle.set_texture(c_material_deferred_particle::UNIFORM_TEXTURE_DIFFUSE, 1, texture_name(smoke[i]->texture));
        // Smoke has a position but no rotation of its own; the rest of the transform stays at its
        // default.
        mm_transform placed;
        placed.position = smoke[i]->position;
        draw_buffer(context, smoke[i]->quad.buffer, placed);
        // Added by hand as two triangles for one quad, because draw_buffer was given no counter.
        additive_tris += 2;
    }

    // From here colours are simply added, so the items need no sorting from back to front.
    gl.blend_func(GL_ONE, GL_ONE);
    particle.set_float(c_material_deferred_particle::UNIFORM_BLEND_SCALE, 128.0f);
    for (uint32_t i = 0; i < additive.count(); ++i) {
        particle.set_texture(c_material_deferred_particle::UNIFORM_TEXTURE_DEPTH, 0, depth_target->texture);
        particle.set_texture(c_material_deferred_particle::UNIFORM_TEXTURE_DIFFUSE, 1, texture_name(additive[i].color));
        draw_buffer(context, additive[i].buffer, additive[i].transform, &additive_tris);
    }

    context->bind_material(&rain);
    rain.set_vec2(c_material_deferred_rain::UNIFORM_SCREEN_SIZE, width, height);
    // The offset moves in update, not here, so the rain falls at the pace of updates however many
    // frames are drawn.
    rain.set_float(c_material_deferred_rain::UNIFORM_HEIGHT_OFFSET, rain.height_offset);
    rain.set_texture(c_material_deferred_rain::UNIFORM_TEXTURE_DEPTH, 0, depth_target->texture);
    rain.set_texture(c_material_deferred_rain::UNIFORM_TEXTURE_DIFFUSE, 1, texture_name(rain_texture));
    draw_entries(context, rain_entries, &rain_tris);

    // A drawn frame ages a flash as a step does.
    for (auto* n = scene->muzzle_flashes.flashes.head(); n; n = n->next) {
        c_scene_muzzle_flash_object* flash = n->payload;
        // The age changes during drawing, so rendering a frame twice is not free of effects on the
        // scene.
        ++flash->age;
        flash->quad.draw(context, flash->transform);
        additive_tris += 2;
    }

    context->bind_material(&spot_volume);
    float r1, r2;
    // One pair serves all beams of the frame, while the omni lights each draw their own.
    random_pair(r1, r2);
    spot_volume.set_vec2(c_material_deferred_spot_volume::UNIFORM_RAND_OFFSET, r2, r1);
    for (uint32_t i = 0; i < spots.count(); ++i) {
        c_scene_light_spot* light = spots[i];
        // The flag decides whether the beam itself is visible; a spot without it has still lit the
        // surfaces in the light pass.
        if (!light->volume)
            continue;
        spot_volume.set_vec2(c_material_deferred_spot_volume::UNIFORM_SCREEN_SIZE, width, height);
        spot_volume.set_texture(c_material_deferred_spot_volume::UNIFORM_TEXTURE_DEPTH, 0, depth_target->texture);
        // This is the shadow map rendered earlier in the same frame, which lets the beam be broken
        // by whatever stands in it.
        spot_volume.set_texture(
            c_material_deferred_spot_volume::UNIFORM_TEXTURE_SHADOW, 3, light->shadow_target->texture);
        spot_volume.set_light(*camera, view_inverse, *light);
        spot_volume.set_mat4(c_material_deferred_spot_volume::UNIFORM_MAT_PROJ_INV, proj_inverse);
        mm_transform placed;
        placed.rotation = light->camera.rotation;
        placed.position = light->camera.position;
        draw_buffer(context, light->frustum_buffer, placed);
    }
    gl.disable(GL_BLEND);
    // The usual alpha blending is put back for whatever draws next, since blending itself is
    // switched on again at the end of render.
    gl.blend_func(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

/*
 * Turns one prepared frame into draw calls. render has prepare_frame fill a
 * c_renderer_forward_frame on the stack, and the later steps read their items, models and spots
 * from it; only draw_spot_shadow writes to it, adding a spot's casters. The steps also hand state
 * to one another through the context and GL: the current camera, the bound material, the texture
 * units, and the depth, blend and culling switches. That makes their order matter: the shadow maps
 * must exist before draw_lit and draw_effects sample them, and the effects blend over what
 * draw_lit left in the window.
 */
#include "game/render/c_renderer_forward.h"

#include "game/render/c_renderer_shadow_pass.h"
#include "game/world/c_scene.h"
#include "game/world/lights/c_scene_light_spot.h"
#include "engine/gpu/mm_camera.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_frame_buffer.h"
#include "engine/gpu/mm_gl_calls.h"
#include "engine/model/mm_model_graphic.h"
#include "engine/model/mm_model_material.h"
#include "engine/model/mm_model_node_instance.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/gpu/mm_render_target.h"
#include "engine/gpu/mm_texture.h"

#include <GL/glew.h>

namespace {

// A material must already be bound, because the world transform goes to current_material, and
// buffer must not be null. Callers that can meet a null buffer test it first, mostly through
// has_mask.
void draw_buffer(mm_context* context, mm_render_buffer* buffer, const mm_transform& transform)
{
    context->bind_render_buffer(buffer);
    context->current_material->set_world(transform);
    mm_gl().draw_triangles(int(buffer->indices.count()));
}

// The format must match exactly, not merely contain the wanted parts: a buffer of mask 117 (64 +
// 32 + 16 + 4 + 1) holds both bits of mask 5 yet fails a test for 5. Null gives false, so this is
// the null check as well.
bool has_mask(const mm_render_buffer* buffer, uint32_t mask)
{
    return buffer && buffer->vertices.format().mask() == mask;
}

// GL never hands out 0 as a texture name, so 0 marks a texture object that has no GPU texture yet.
bool uploaded(const mm_texture* texture)
{
    return texture && texture->texture != 0;
}

// Null becomes name 0, so an item without a texture replaces the previous item's texture on the
// unit instead of inheriting it.
uint32_t texture_name(const mm_texture* texture)
{
    return texture ? texture->texture : 0;
}

uint32_t target_name(const mm_render_target* target)
{
    return target ? target->texture : 0;
}

// The textured items of one pass: those of format 5, each with its texture on
// unit 0.
void draw_textured(mm_context* context, const mm_array<c_renderer_forward_textured_item>& items)
{
    for (uint32_t i = 0; i < items.count(); ++i) {
        const c_renderer_forward_textured_item& item = items[i];
        if (!has_mask(item.buffer, c_renderer_forward::TEXTURED_MASK))
            continue;
        mm_gl_bind_texture_unit(0, texture_name(item.texture));
        draw_buffer(context, item.buffer, item.transform);
    }
}

// Draws every entry under the material already bound, with no format test, so the lists must hold
// only buffers that suit that material.
void draw_entries(mm_context* context, const mm_array<c_scene_mesh_draw_entry>& entries)
{
    for (uint32_t i = 0; i < entries.count(); ++i)
        draw_buffer(context, entries[i].buffer, entries[i].transform);
}

} // namespace

void c_renderer_forward::init(mm_context* context)
{
    init_resources(context);
    shadow.program = mm_material_shadow::create_program(context);
    shadow_alpha.program = mm_material_shadow_alpha::create_program(context);
    flat.init(context);
    scene.init(context);
    scene_alpha.init(context);
    scene_add.init(context);
    scene_rain.init(context);
    scene_cone.init(context);
    scene_water.init(context);
    reflection.init(context);
    shadow_target = context->queue_load(new mm_render_target(mm_render_target::KIND_DEPTH, SHADOW_SIZE, SHADOW_SIZE));
    // The target comes first because the frame buffer takes a pointer to it. The null argument is
    // the colour target: this pass keeps depth only.
    shadow_frame = context->queue_load(new mm_frame_buffer(SHADOW_SIZE, SHADOW_SIZE, nullptr, shadow_target));
}

void c_renderer_forward::update(mm_context* context)
{
    (void)context;
    // The offset moves on in update, not in render, so the rain's speed does not follow the frame
    // rate; draw_effects reads the result as scene_rain.height_offset.
    scene_rain.advance();
}

mm_string c_renderer_forward::get_stats()
{
    return mm_string();
}

void c_renderer_forward::next_debug_view()
{
}

int32_t c_renderer_forward::get_debug_view()
{
    return 0;
}

void c_renderer_forward::place_main_light(mm_context* context, c_scene* scene, mm_camera* camera)
{
    // The same constant sizes the target, the viewport in render and this placement, so a change
    // to SHADOW_SIZE reaches all three.
    c_renderer_place_main_light(context, scene, camera, SHADOW_SIZE);
}

void c_renderer_forward::draw_shadow_casters(mm_context* context, c_scene* scene, mm_camera* camera)
{
    c_renderer_draw_shadow_casters(context, scene, camera, shadow, shadow_alpha);
}

void c_renderer_forward::render(mm_context* context, c_scene* scene, mm_camera* camera, bool draw_shroud)
{
    (void)draw_shroud; // group 8 is drawn in every frame of this path
    const mm_gl_calls& gl = mm_gl();
    c_scene_light_directional& sun = scene->lights.directional;

    // Only this sets the clear colour in the frame: the shadow-map clears
    // below keep it, so the next frame's begin clears the window to the fog.
    const mm_vec3 background = sun.fog_color * (0.25f * sun.fog_intensity);
    // With a fog channel of 0.8 and an intensity of 2, the background channel is 0.8 * 0.5 = 0.4.
    // Alpha 1 matters too: the additive passes scale by the alpha in the window, so they show at
    // full strength over bare background.
    gl.clear_color(background.x, background.y, background.z, 1.0f);

    c_renderer_forward_frame frame;
    // The previous frame ended with blending on, while the shadow and lit passes must replace what
    // is in the target, alpha included.
    gl.disable(GL_BLEND);
    prepare_frame(context, scene, camera, frame);
    place_main_light(context, scene, camera);

    // The main light serves as its own camera. It becomes current only after place_main_light has
    // moved it for this frame.
    c_renderer_make_camera_current(context, &sun);
    gl.bind_frame_buffer(shadow_frame->frame_buffer);
    gl.viewport(0, 0, SHADOW_SIZE, SHADOW_SIZE);
    gl.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw_shadow_casters(context, scene, camera);

    for (uint32_t i = 0; i < frame.spots.count(); ++i)
        draw_spot_shadow(context, scene, frame.spots[i]);

    // The shadow passes left a light's camera current, so the view camera has to be put back
    // before anything is drawn into the window.
    c_renderer_make_camera_current(context, camera);
    gl.bind_frame_buffer(0);
    gl.viewport(0, 0, int(context->window_width), int(context->window_height));
    gl.enable(GL_DEPTH_TEST);
    gl.depth_mask(true);
    draw_lit(context, scene, camera, frame);
    draw_effects(context, scene, camera, frame);

    gl.polygon_offset(0.0f, 0.0f);
    gl.disable(GL_POLYGON_OFFSET_FILL);
    gl.blend_func(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // glClear leaves the depth buffer alone while depth writes are off. The shadow map clears of
    // the next frame come before render turns writes on itself, so they rely on this line.
    gl.depth_mask(true);
    // draw_lit turned culling off for its models and it stayed off through the effects. The next
    // frame's shadow and opaque passes start with it on again.
    gl.enable(GL_CULL_FACE);
}

void c_renderer_forward::draw_spot_shadow(mm_context* context, c_scene* scene, c_renderer_forward_draw_lists& spot)
{
    const mm_gl_calls& gl = mm_gl();
    collect_casters(scene, spot);
    c_scene_light_spot* light = spot.spot;
    c_renderer_make_camera_current(context, &light->camera);
    // Aspect 1 matches the planes the casters were chosen with. draw_effects later passes this
    // camera's view_proj along with the map, so the camera must not change between the two.
    light->camera.update(1.0f);
    const mm_frame_buffer* target = light->shadow_frame_buffer;
    gl.bind_frame_buffer(target->frame_buffer);
    gl.viewport(0, 0, target->width, target->height);
    gl.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The camera changed after it became current: the next bind must upload
    // its matrices again, into a program selected afresh.
    context->bind_material(nullptr);
    if (context->current_program)
        context->current_program->unbind();
    context->current_program = nullptr;

    context->bind_material(&shadow);
    for (uint32_t i = 0; i < spot.opaque_casters.count(); ++i) {
        const c_renderer_forward_caster& caster = spot.opaque_casters[i];
        if (has_mask(caster.buffer, LIT_MASK))
            draw_buffer(context, caster.buffer, caster.transform);
    }
    context->bind_material(&shadow_alpha);
    shadow_alpha.set_int(mm_material_shadow_alpha::TEXTURE_ALPHA, 0);
    for (uint32_t i = 0; i < spot.alpha_casters.count(); ++i) {
        const c_renderer_forward_textured_item& caster = spot.alpha_casters[i];
        if (!has_mask(caster.buffer, LIT_MASK))
            continue;
        mm_gl_bind_texture_unit(0, texture_name(caster.texture));
        draw_buffer(context, caster.buffer, caster.transform);
    }
    // Models go through shadow_alpha, still bound from the loop above with its sampler on unit 0.
    // Each node's world transform is already complete, so no model transform is added. A null draw
    // list counts as empty.
    for (uint32_t m = 0; m < spot.models.count(); ++m) {
        const mm_model_draw_list* list = spot.models[m].draw_list;
        for (uint32_t i = 0; list && i < list->count(); ++i) {
            const mm_model_node_instance* state = (*list)[i].value;
            const mm_model_graphic* graphic = state->graphic;
            if (!graphic || !graphic->material || !graphic->buffer)
                continue;
            mm_gl_bind_texture_unit(0, texture_name(graphic->material->alpha_texture));
            draw_buffer(context, graphic->buffer, state->world);
        }
    }
}

void c_renderer_forward::draw_lit(mm_context* context, c_scene* scene, mm_camera* camera,
                                  const c_renderer_forward_frame& frame)
{
    const c_scene_light_directional& sun = scene->lights.directional;
    context->bind_material(&flat);
    flat.set_color(CUT_COLOR);
    for (uint32_t i = 0; i < frame.cut.count(); ++i) {
        const c_scene_mesh_draw_entry& entry = frame.cut[i];
        if (has_mask(entry.buffer, CUT_MASK))
            draw_buffer(context, entry.buffer, entry.transform);
    }

    const mm_vec3& eye = camera->position;
    // The parameter scene hides the member material of the same name, hence this->.
    context->bind_material(&this->scene);
    this->scene.set_frame(sun, shadow_target, eye.x, eye.y, eye.z);
    for (uint32_t i = 0; i < frame.opaque.count(); ++i) {
        const c_renderer_forward_lit_item& item = frame.opaque[i];
        if (!has_mask(item.buffer, LIT_MASK) || !uploaded(item.color) || !uploaded(item.normal))
            continue;
        this->scene.set_item(item.color, item.normal, item.lights);
        draw_buffer(context, item.buffer, item.transform);
    }

    context->bind_material(&scene_alpha);
    // The values set on the opaque material do not carry over to this one, so the sun, shadow map
    // and eye are given again.
    scene_alpha.set_frame(sun, shadow_target, eye.x, eye.y, eye.z);
    for (uint32_t i = 0; i < frame.alpha.count(); ++i) {
        const c_renderer_forward_lit_item& item = frame.alpha[i];
        if (!has_mask(item.buffer, LIT_MASK) || !uploaded(item.color) || !uploaded(item.normal) ||
            !uploaded(item.alpha))
            continue;
        scene_alpha.set_item(item.color, item.normal, item.alpha, item.lights);
        draw_buffer(context, item.buffer, item.transform);
    }

    // Cut-out models are flat quads seen from either side.
    mm_gl().disable(GL_CULL_FACE);
    // scene_alpha is still bound with its frame values, which draw_model_list depends on; no other
    // material may be bound in between.
    for (uint32_t i = 0; i < frame.models.count(); ++i) {
        if (frame.models[i].draw_list)
            draw_model_list(context, *frame.models[i].draw_list, frame.models[i].lights);
    }
}

void c_renderer_forward::draw_model_list(mm_context* context, const mm_model_draw_list& list,
                                         const c_renderer_forward_light_set& lights)
{
    for (uint32_t i = 0; i < list.count(); ++i) {
        const mm_model_node_instance* state = list[i].value;
        const mm_model_graphic* graphic = state->graphic;
        // Root and pivot nodes carry no graphic.
        if (!graphic || !graphic->material || !graphic->buffer)
            continue;
        const mm_model_material* material = graphic->material;
        // All nodes of a model share the one light set chosen for the model, so a large model is
        // not lit node by node.
        scene_alpha.set_item(material->texture, material->normal_texture, material->alpha_texture, lights);
        draw_buffer(context, graphic->buffer, state->world);
    }
}

void c_renderer_forward::draw_effects(mm_context* context, c_scene* scene, mm_camera* camera,
                                      const c_renderer_forward_frame& frame)
{
    const mm_gl_calls& gl = mm_gl();
    gl.enable(GL_BLEND);
    // Depth testing stays on, so solid geometry still hides effects, but effects do not hide one
    // another. The water blends with the function in force on entry, the one render restores at
    // the end of each frame.
    gl.depth_mask(false);

    const mm_vec3& fog = scene->lights.directional.fog_color;
    // Squaring darkens weak channels more than strong ones: a fog channel of 0.8 gives 0.16, one
    // of 0.4 gives 0.04.
    const mm_vec3 water_color = {fog.x * fog.x / 4.0f, fog.y * fog.y / 4.0f, fog.z * fog.z / 4.0f};
    context->bind_material(&scene_water);
    const mm_array<c_scene_mesh_draw_entry>* water[2] = {&frame.water_surfaces, &frame.water_volumes};
    // The first pass has surface 1 and takes water[0], the surfaces; the second has surface 0 and
    // takes water[1], the volumes. The order of the array and the flag sent to the shader must
    // stay in step.
    for (int surface = 1; surface >= 0; --surface) {
        scene_water.set_vec3(c_material_forward_scene_water::UNIFORM_CAMERA_POS, camera->position);
        scene_water.set_vec3(c_material_forward_scene_water::UNIFORM_FOG_COLOR, water_color);
        scene_water.set_float(c_material_forward_scene_water::UNIFORM_IS_SURFACE, float(surface));
        draw_entries(context, *water[1 - surface]);
    }

    // The additive passes weight by the alpha the lit passes left.
    gl.blend_func(GL_DST_ALPHA, GL_ONE);
    context->bind_material(&scene_add);
    scene_add.set_int(c_material_forward_scene_add::UNIFORM_TEXTURE_DIFFUSE, 0);
    draw_textured(context, frame.additive);
    draw_textured(context, frame.particles);

    context->bind_material(&scene_cone);
    scene_cone.set_int(c_material_forward_scene_cone::UNIFORM_TEXTURE_DIFFUSE, 0);
    scene_cone.set_int(c_material_forward_scene_cone::UNIFORM_TEXTURE_SHADOW, 1);
    for (uint32_t i = 0; i < frame.spots.count(); ++i) {
        const c_scene_light_spot* light = frame.spots[i].spot;
        if (!light->volume)
            continue;
        mm_gl_bind_texture_unit(0, texture_name(torchlight_texture));
        mm_gl_bind_texture_unit(1, target_name(light->shadow_target));
        scene_cone.set_mat4(c_material_forward_scene_cone::UNIFORM_WORLD_TO_LIGHT_MATRIX, light->camera.view_proj);
        // One cone_quad serves all spots, placed by the light camera's own position and rotation
        // so that it lines up with the matrix and shadow map set above.
        mm_transform placed;
        placed.rotation = light->camera.rotation;
        placed.position = light->camera.position;
        draw_buffer(context, cone_quad, placed);
    }

    context->bind_material(&scene_rain);
    scene_rain.set_int(c_material_forward_scene_rain::UNIFORM_TEXTURE_DIFFUSE, 0);
    scene_rain.set_float(c_material_forward_scene_rain::UNIFORM_HEIGHT_OFFSET, scene_rain.height_offset);
    mm_gl_bind_texture_unit(0, texture_name(rain_texture));
    draw_entries(context, frame.rain);

    gl.enable(GL_POLYGON_OFFSET_FILL);
    // The negative offset pulls puddles slightly towards the viewer in depth, so one lying in the
    // plane of the ground does not flicker against it. Factor 0 keeps the shift independent of
    // slope.
    gl.polygon_offset(0.0f, PUDDLE_OFFSET_UNITS);
    context->bind_material(&reflection);
    reflection.set_float(c_material_deferred_reflection::UNIFORM_BLEND_SCALE, PUDDLE_BLEND_SCALE);
    for (uint32_t i = 0; i < frame.puddles.count(); ++i) {
        const c_scene_draw_item& item = frame.puddles[i];
        reflection.set_texture(c_material_deferred_reflection::UNIFORM_TEXTURE_REFLECT, 0,
                               texture_name(puddle_texture));
        reflection.set_texture(c_material_deferred_reflection::UNIFORM_TEXTURE_DIFFUSE, 1, texture_name(item.color));
        draw_buffer(context, item.buffer, item.transform);
    }
}

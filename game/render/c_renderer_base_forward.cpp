/*
 * Gathers what a forward-rendered frame draws into flat lists, choosing lights for lit records as
 * it goes. init_resources queues the fixed quads, textures and placeholder shadow target, and must
 * run before prepare_frame. Each frame, prepare_frame poses characters and props, derives the view
 * planes, collects the visible lights and then walks geometry, props, effects and model instances,
 * appending to the frame's lists. The lights come before the geometry because the choosers read
 * the spot and omni lists. collect_casters works later on one spot record that prepare_frame
 * filled, and reuses the prop draw lists built there.
 */
#include "game/render/c_renderer_base_forward.h"

#include "game/render/c_renderer_place_torch.h"
#include "game/world/c_scene.h"
#include "engine/gpu/mm_camera.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_quad.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/gpu/mm_render_target.h"
#include "engine/gpu/mm_texture.h"

#include <cstring>

namespace {

// Two triangles, 1-0-3 and 3-2-1, that share the edge between corners 1 and 3; the corners must
// therefore be written in order around the quad.
const uint16_t QUAD_INDICES[6] = {1, 0, 3, 3, 2, 1};
const uint32_t DUMMY_SHADOW_SIZE = 32;

// Outside when some plane {d, normal} has d > normal . centre + radius; an
// empty plane list keeps everything.
bool sphere_outside(const mm_array<mm_plane>& planes, const mm_vec3& centre, float radius)
{
    // With normal (1, 0, 0) and d 5, a sphere at x 3 is outside with radius 1 (5 > 4) but kept
    // with radius 2 (5 > 5 fails). The test errs towards keeping: a sphere beyond a frustum corner
    // can pass every single plane.
    const mm_plane* plane = planes.data();
    for (uint32_t i = 0; i < planes.count(); ++i) {
        if (plane[i].d > mm_vec3_dot(plane[i].normal, centre) + radius)
            return true;
    }
    return false;
}

float distance_sq(const mm_vec3& a, const mm_vec3& b)
{
    const mm_vec3 d = a - b;
    return mm_vec3_dot(d, d);
}

// A format-5 quad with the usual indices, queued; the caller writes corners.
mm_render_buffer* new_quad(mm_context* context)
{
    // Four vertices and six indices: the index count must match QUAD_INDICES, since the copy below
    // fills the array by that table's size.
    mm_render_buffer* buffer =
        context->queue_load(new mm_render_buffer(c_renderer_base_forward::QUAD_VERTEX_MASK, 4, 6));
    memcpy(buffer->indices.data(), QUAD_INDICES, sizeof QUAD_INDICES);
    return buffer;
}

void set_quad(mm_render_buffer* buffer, float x0, float x1, float y0, float y1, float u0, float u1, float v0,
              float v1)
{
    mm_quad setter;
    setter.buffer = buffer;
    setter.set_positions(x0, x1, y0, y1);
    setter.set_uvs(u0, u1, v0, v1);
}

void copy_light_set(c_renderer_forward_light_set& to, const c_renderer_forward_light_set& from)
{
    // A byte copy skips any copy logic of the members, so it holds only while the light set
    // contains plain values and borrowed pointers. A member that owns memory would end up with two
    // owners.
    memcpy(static_cast<void*>(&to), static_cast<const void*>(&from), sizeof to);
}

} // namespace

void c_renderer_base_forward::init_resources(mm_context* context)
{
    // The light choosers put this target in every shadow slot before they offer a spot, so it has
    // to exist before the first prepare_frame.
    dummy_shadow_target = context->queue_load(
        new mm_render_target(mm_render_target::KIND_DEPTH, DUMMY_SHADOW_SIZE, DUMMY_SHADOW_SIZE));

    // The plane x = 0 of a spot's frame, 4 wide, from just behind the light to
    // 6 in front of it.
    cone_quad = new_quad(context);
    // The setter writes only the texture coordinates here. set_positions takes x and y spans,
    // while this quad lies in y and z, so its positions are copied in by hand below.
    mm_quad cone_setter;
    cone_setter.buffer = cone_quad;
    cone_setter.set_uvs(0.0f, 1.0f, 0.0f, 1.0f);
    const float corners[4][3] = {{0.0f, -2.0f, -0.15f}, {0.0f, 2.0f, -0.15f}, {0.0f, 2.0f, 6.0f}, {0.0f, -2.0f, 6.0f}};
    // Position and texture coordinate share one vertex, so each corner's three floats go to i *
    // stride + offset and leave the coordinates just written untouched.
    const uint32_t stride = cone_quad->vertices.stride();
    const uint32_t offset = cone_quad->vertices.format().offset(0);
    for (uint32_t i = 0; i < 4; ++i)
        memcpy(cone_quad->vertices.data() + i * stride + offset, corners[i], sizeof corners[i]);

    torchlight_texture = context->get_texture(1, mm_string("textures/additive/torchlight_d.bmp"));
    rain_texture = context->get_texture(1, mm_string("textures/particles/rain.bmp"));
    coin_texture = context->get_texture(1, mm_string("textures/particles/coins.bmp"));
    coin_quad = new_quad(context);
    set_quad(coin_quad, -1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    splash_texture = context->get_texture(1, mm_string("textures/particles/splash.bmp"));
    // Cell i of the 4 x 4 atlas: column i mod 4, rows counted from the top.
    for (uint32_t i = 0; i < SPLASH_FRAMES; ++i) {
        // Cell 0 gets column 0 and row 3, so u 0 to 0.25 and v 0.75 to 1; cell 5 gets column 1 and
        // row 2, so u 0.25 to 0.5 and v 0.5 to 0.75. Counting rows down from 3 puts the first
        // cells at the high end of v.
        const float column = float(i % 4);
        const float row = float(3 - i / 4);
        splash_quads[i] = new_quad(context);
        // Each splash is one unit square with its origin 0.2 above the bottom edge, so a splash's
        // position falls low in the image and not at its middle.
        set_quad(splash_quads[i], -0.5f, 0.5f, -0.2f, 0.8f, column / 4.0f, (column + 1.0f) / 4.0f, row / 4.0f,
                 (row + 1.0f) / 4.0f);
    }
    puddle_texture = context->get_texture(1, mm_string("textures/puddles/puddle_r.bmp"));
}

void c_renderer_base_forward::prepare_frame(mm_context* context, c_scene* scene, mm_camera* camera,
                                            c_renderer_forward_frame& frame)
{
    // Characters are handled before any collection, so that the light and model passes below read
    // this frame's torch placement and pose. The last argument is the facing as a sign, 1 or -1.
    for (auto* n = scene->characters.objects.head(); n; n = n->next) {
        c_scene_character_object* character = n->payload;
        const bool facing = character->walker.facing;
        character->visual.prepare_draw(context, facing, character->position);
        c_renderer_place_torch(context, character, facing, facing ? 1.0f : -1.0f);
    }

    // Every prop is posed, seen or not: its caster entries need the list too.
    const uint32_t prop_count = scene->anims.anims.count();
    // Model entries keep pointers into this array, so it may grow only here, before any entry is
    // made; a resize later in the frame could leave them dangling. It does not shrink, so loops
    // over it must also stop at the current prop count.
    if (m_prop_draw_lists.count() < prop_count)
        m_prop_draw_lists.resize(prop_count);
    for (uint32_t i = 0; i < prop_count; ++i)
        scene->anims.anims[i]->build_draw_list(context, m_prop_draw_lists[i]);

    mm_array<mm_plane> planes;
    camera->get_frustum(context->aspect, planes);

    // Comes first because it fills the spot and omni lists that the later passes choose from, and
    // updates the spot cameras whose view_proj the choosers hand on.
    collect_lights(scene, planes, frame.spots, frame.omnis);
    collect_lit_geometry(scene, planes, frame.opaque, frame.alpha, frame.spots, frame.omnis);
    // The shroud is always collected here, whatever the owner's draw flag.
    scene->meshes.collect_visible_groups(planes, frame.cut, true, true, false, false);
    scene->meshes.collect_visible_groups(planes, frame.rain, false, false, false, true);
    scene->meshes.collect_visible_group5(planes, frame.water_surfaces);
    scene->meshes.collect_visible_group6(planes, frame.water_volumes);
    scene->meshes.collect_visible_group7(planes, frame.puddles);
    collect_props(scene, planes, frame.models, frame.spots, frame.omnis);
    collect_effects(scene, planes, frame.additive, frame.particles);
    // Runs last and appends to lists that already hold level geometry, so its items follow the
    // sorted ones and are not sorted by height themselves.
    collect_model_instances(scene, planes, frame.opaque, frame.alpha, frame.additive, frame.spots, frame.omnis);
}

void c_renderer_base_forward::collect_lights(c_scene* scene, const mm_array<mm_plane>& planes, spot_list& spots,
                                             omni_list& omnis)
{
    for (auto* n = scene->lights.spots.head(); n; n = n->next) {
        c_scene_light_spot* spot = n->payload;
        // A spot that fails this test gets no record, and its camera keeps whatever matrices it
        // had; only listed spots are brought up to date.
        if (!spot->is_visible(planes))
            continue;
        c_renderer_forward_draw_lists* record = spots.add();
        record->spot = spot;
        // The update comes before the planes are taken, and both use aspect 1, so that the culling
        // planes agree with the view_proj later offered with the light.
        spot->camera.update(1.0f);
        spot->camera.get_frustum(1.0f, record->planes);
    }
    for (auto* n = scene->lights.omnis.head(); n; n = n->next) {
        c_scene_light_omni* omni = n->payload;
        // The list holds borrowed pointers to the scene's lights, so the lights must outlive the
        // frame's use of it.
        if (!sphere_outside(planes, omni->position, omni->range))
            *omnis.add() = omni;
    }
}

void c_renderer_base_forward::collect_lit_geometry(c_scene* scene, const mm_array<mm_plane>& planes,
                                                   lit_list& opaque, lit_list& alpha, const spot_list& spots,
                                                   const omni_list& omnis)
{
    mm_paged_array<c_scene_mesh::octree_item*> found;
    scene->meshes.groups[0].query(planes, found);
    const uint32_t count = found.count();
    // All the instances found may fall on one side of the split, so both arrays get room for the
    // full count. They are resized only here and together, which is why testing one is enough.
    if (m_opaque_instances.count() < count) {
        m_opaque_instances.resize(count);
        m_alpha_instances.resize(count);
    }
    uint32_t opaque_count = 0;
    uint32_t alpha_count = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const c_scene_mesh_instance* instance = found[i]->payload;
        // An alpha texture on the part alone decides the list. The split keeps the query's order
        // within each list, and the stable sort keeps it further for parts with equal keys.
        if (instance->part->alpha)
            m_alpha_instances[alpha_count++] = instance;
        else
            m_opaque_instances[opaque_count++] = instance;
    }
    add_lit_items(m_opaque_instances.data(), opaque_count, opaque, spots, omnis);
    add_lit_items(m_alpha_instances.data(), alpha_count, alpha, spots, omnis);

    for (uint32_t i = 0; i < scene->doors.doors.count(); ++i) {
        const c_scene_door_object* door = scene->doors.doors[i];
        // A leaf whose file gave no mesh has nothing to draw.
        if (!door->leaf_buffer || sphere_outside(planes, door->transform.position, 3.0f))
            continue;
        c_renderer_forward_lit_item* item = opaque.add();
        item->transform = door->leaf_transform;
        item->buffer = door->leaf_buffer;
        item->color = door->leaf_diffuse;
        item->normal = door->leaf_normal;
        choose_lights_for_sphere(door->transform.position, 3.0f, item->lights, spots, omnis);
    }

    // Lift cables and crane ropes, never culled and lit by no chosen light.
    mm_array<c_scene_draw_item> machinery;
    scene->machinery.collect_draw_items(machinery);
    for (uint32_t i = 0; i < machinery.count(); ++i) {
        const c_scene_draw_item& source = machinery[i];
        c_renderer_forward_lit_item* item = opaque.add();
        item->transform = source.transform;
        item->buffer = source.buffer;
        item->color = source.color;
        item->normal = source.normal;
        // These items skip the choosers, which normally fill the shadow slots, so each slot is
        // given the placeholder here. The loop variable is a reference to the pointer, so the
        // assignment reaches the slot itself.
        for (mm_render_target*& target : item->lights.shadow_textures)
            target = dummy_shadow_target;
    }
}

void c_renderer_base_forward::add_lit_items(const c_scene_mesh_instance* const* instances, uint32_t count,
                                            lit_list& out, const spot_list& spots, const omni_list& omnis)
{
    if (!count)
        return;
    if (m_sort_keys.count() < count) {
        m_sort_keys.resize(count);
        m_sort_spare.resize(count);
    }
    // Local pointers, because each pass swaps the roles of the two buffers while the member arrays
    // stay as they are.
    sort_entry* keys = m_sort_keys.data();
    sort_entry* spare = m_sort_spare.data();

    // Four stable counting passes over the bytes of the raw pattern, lowest
    // first; all four histograms come from one counting pass. Sorting the raw
    // bits puts every negative height after the positive ones.
    uint32_t histogram[4][256] = {};
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t key;
        // memcpy reads the float's bits without breaking aliasing rules. 1.0 gives 0x3F800000 and
        // 2.0 gives 0x40000000, so they sort upwards; -1.0 gives 0xBF800000 and -2.0 gives
        // 0xC0000000, so -2 lands after -1.
        memcpy(&key, &instances[i]->part->bounds_min.z, sizeof key);
        keys[i] = {key, instances[i]};
        for (uint32_t digit = 0; digit < 4; ++digit)
            ++histogram[digit][(key >> (digit * 8)) & 0xFF];
    }
    for (uint32_t digit = 0; digit < 4; ++digit) {
        uint32_t offset = 0;
        // Turns counts into start positions: counts 3, 0, 2 become 0, 3, 3, so the third bucket's
        // entries begin at place 3.
        for (uint32_t bucket = 0; bucket < 256; ++bucket) {
            const uint32_t n = histogram[digit][bucket];
            histogram[digit][bucket] = offset;
            offset += n;
        }
        const uint32_t shift = digit * 8;
        // Entries are taken front to back and each start position moves on by one, so equal digits
        // keep their order. The later passes depend on that to preserve the order set by the lower
        // bytes.
        for (uint32_t i = 0; i < count; ++i)
            spare[histogram[digit][(keys[i].key >> shift) & 0xFF]++] = keys[i];
        // The buffer just written becomes the next pass's input. After the last pass keys points
        // to the sorted entries, which is the pointer the loop below reads.
        sort_entry* swap = keys;
        keys = spare;
        spare = swap;
    }

    // Appends behind what out already holds. The pointer is taken after the resize, which may move
    // the storage. The new items need cleared light sets, as the chooser resets nothing but the
    // shadow slots before it offers lights.
    const uint32_t first = out.count();
    out.resize(first + count);
    c_renderer_forward_lit_item* item = out.data() + first;
    for (uint32_t i = 0; i < count; ++i, ++item) {
        const c_scene_mesh_instance& instance = *keys[i].instance;
        const c_scene_mesh_part& part = *instance.part;
        item->transform = instance.transform;
        item->buffer = part.buffer;
        item->color = part.diffuse;
        item->normal = part.normal;
        item->alpha = part.alpha;
        // The part's own box, not the placed one.
        choose_lights_for_box({part.bounds_min, part.bounds_max}, item->lights, spots, omnis);
    }
}

void c_renderer_base_forward::collect_props(c_scene* scene, const mm_array<mm_plane>& planes, model_list& models,
                                            const spot_list& spots, const omni_list& omnis)
{
    // The props posed by this frame's prepare_frame; a list per prop.
    const uint32_t prop_count = scene->anims.anims.count();
    // The second bound keeps the index inside the posed lists should the scene hold more props
    // than were posed.
    for (uint32_t i = 0; i < prop_count && i < m_prop_draw_lists.count(); ++i) {
        const mm_vec3& position = scene->anims.anims[i]->transform.position;
        if (sphere_outside(planes, position, 2.0f))
            continue;
        c_renderer_forward_model_entry* entry = models.add();
        // Points into the renderer's own array and copies nothing, so the entry is good only until
        // the next prepare_frame. A character's entry below points into the character's visual
        // instead, so that character must stay alive as long.
        entry->draw_list = &m_prop_draw_lists[i];
        choose_lights_for_sphere(position, 2.0f, entry->lights, spots, omnis);
    }
    for (auto* n = scene->characters.objects.head(); n; n = n->next) {
        const c_scene_character_object* character = n->payload;
        if (sphere_outside(planes, character->position, 2.0f))
            continue;
        c_renderer_forward_model_entry* entry = models.add();
        entry->draw_list = &character->visual.draw_list;
        choose_lights_for_sphere(character->position, 2.0f, entry->lights, spots, omnis);
    }
}

void c_renderer_base_forward::collect_effects(c_scene* scene, const mm_array<mm_plane>& planes,
                                              textured_list& additive, textured_list& particles)
{
    mm_paged_array<c_scene_mesh::octree_item*> found;
    scene->meshes.groups[3].query(planes, found);
    for (uint32_t i = 0; i < found.count(); ++i) {
        // Group 3 goes to the additive list whole; its parts take a transform, buffer and diffuse
        // texture but no lights.
        const c_scene_mesh_instance& instance = *found[i]->payload;
        *additive.add() = {instance.transform, instance.part->buffer, instance.part->diffuse};
    }

    for (uint32_t i = 0; i < scene->smoke.effects.count(); ++i) {
        const c_scene_smoke_effect* sheet = scene->smoke.effects[i];
        // The sum of the sides is never less than the diagonal, so the sphere covers the sheet
        // from any point within it: a 3 by 4 sheet is tested with radius 7 against a diagonal of
        // 5.
        if (sphere_outside(planes, sheet->position, sheet->width + sheet->height))
            continue;
        c_renderer_forward_textured_item* item = additive.add();
        item->transform.position = sheet->position;
        item->buffer = sheet->quad.buffer;
        item->texture = sheet->texture;
    }

    // A coin in a beam glints wherever the camera looks.
    for (uint32_t i = 0; i < scene->coins.count(); ++i) {
        const c_scene_coin& coin = scene->coins[i];
        if (coin.lit)
            *additive.add() = {coin.transform, coin_quad, coin_texture};
    }

    for (uint32_t i = 0; i < scene->sprites.count(); ++i) {
        const c_scene_sprite& sprite = scene->sprites[i];
        if (sprite.visible && !sphere_outside(planes, sprite.centre, sprite.radius))
            *particles.add() = {sprite.transform, sprite.quad, sprite.texture};
    }

    // Changes the particle list, so it comes before the walk over it and should run once per
    // frame, like the rest of this collection.
    scene->positions.update_splashes(planes);
    for (auto* n = scene->positions.splash_particles.head(); n; n = n->next) {
        const c_scene_position_splash* splash = n->payload;
        // update_splashes retires a splash before its age leaves the atlas.
        if (splash->age >= SPLASH_FRAMES)
            continue;
        c_renderer_forward_textured_item* item = particles.add();
        item->transform.rotation = splash->rotation;
        item->transform.position = splash->position;
        // The age is the index of the atlas cell, one quad per cell, so the check above also keeps
        // this index within the 16 quads.
        item->buffer = splash_quads[splash->age];
        item->texture = splash_texture;
    }

    for (auto* n = scene->positions.flipbooks.head(); n; n = n->next) {
        const c_scene_position_flipbook* book = n->payload;
        // Flipbooks are not tested against the view planes; an enabled one is listed even when off
        // screen.
        if (book->enabled)
            *particles.add() = {book->transform, book->quad, book->texture};
    }
}

void c_renderer_base_forward::collect_model_instances(c_scene* scene, const mm_array<mm_plane>& planes,
                                                      lit_list& opaque, lit_list& alpha, textured_list& additive,
                                                      const spot_list& spots, const omni_list& omnis)
{
    mm_array<c_scene_mesh_model_instance*> visible;
    scene->meshes.collect_visible_model_instances(planes, visible);
    for (uint32_t i = 0; i < visible.count(); ++i) {
        const c_scene_mesh_model_instance& instance = *visible[i];
        // Every part of an instance is lit by the instance's one sphere.
        c_renderer_forward_light_set lights;
        // Chosen once per instance and copied to each opaque or alpha part, which saves a search
        // of all lights per part and keeps the parts of one model evenly lit.
        choose_lights_for_sphere(instance.centre, instance.radius, lights, spots, omnis);
        for (uint32_t k = 0; k < instance.opaque.count(); ++k) {
            const c_scene_draw_item& part = instance.opaque[k];
            c_renderer_forward_lit_item* item = part.alpha ? alpha.add() : opaque.add();
            // A part's transform is relative to its instance; the product, written to the second
            // argument, places it in the world.
            instance.transform.multiply(part.transform, item->transform);
            item->buffer = part.buffer;
            item->color = part.color;
            item->normal = part.normal;
            item->alpha = part.alpha;
            copy_light_set(item->lights, lights);
        }
        for (uint32_t k = 0; k < instance.additive.count(); ++k) {
            const c_scene_draw_item& part = instance.additive[k];
            // Additive parts carry no light set, so they get only a transform, a buffer and the
            // part's colour texture.
            c_renderer_forward_textured_item* item = additive.add();
            instance.transform.multiply(part.transform, item->transform);
            item->buffer = part.buffer;
            item->texture = part.color;
        }
    }
}

void c_renderer_base_forward::collect_casters(c_scene* scene, c_renderer_forward_draw_lists& spot)
{
    // Culls with the spot's planes, not the camera's, since something off screen can still throw a
    // shadow into view. The lists are only appended to, so a second call on the same record would
    // double its casters.
    const mm_array<mm_plane>& planes = spot.planes;
    mm_paged_array<c_scene_mesh::octree_item*> found;
    scene->meshes.groups[0].query(planes, found);
    for (uint32_t i = 0; i < found.count(); ++i) {
        const c_scene_mesh_instance& instance = *found[i]->payload;
        // Parts with an alpha texture go to a list of their own that carries the texture; opaque
        // casters need only a transform and a buffer.
        if (instance.part->alpha)
            *spot.alpha_casters.add() = {instance.transform, instance.part->buffer, instance.part->alpha};
        else
            *spot.opaque_casters.add() = {instance.transform, instance.part->buffer};
    }
    for (uint32_t i = 0; i < scene->doors.doors.count(); ++i) {
        const c_scene_door_object* door = scene->doors.doors[i];
        if (door->leaf_buffer && !sphere_outside(planes, door->transform.position, 3.0f))
            *spot.opaque_casters.add() = {door->leaf_transform, door->leaf_buffer};
    }
    const uint32_t prop_count = scene->anims.anims.count();
    for (uint32_t i = 0; i < prop_count && i < m_prop_draw_lists.count(); ++i) {
        // Only the draw list is set, as casters need no light choice. It is the same list the
        // visible model entries use, which is why prepare_frame must have posed the props first.
        if (!sphere_outside(planes, scene->anims.anims[i]->transform.position, 2.0f))
            spot.models.add()->draw_list = &m_prop_draw_lists[i];
    }
    for (auto* n = scene->characters.objects.head(); n; n = n->next) {
        const c_scene_character_object* character = n->payload;
        if (!sphere_outside(planes, character->position, 2.0f))
            spot.models.add()->draw_list = &character->visual.draw_list;
    }
}

void c_renderer_base_forward::choose_lights_for_box(const mm_aabb& box, c_renderer_forward_light_set& out,
                                                    const spot_list& spots, const omni_list& omnis) const
{
    // Fills each slot before any offer, so that a slot no spot takes still has a shadow map to
    // bind.
    for (mm_render_target*& target : out.shadow_textures)
        target = dummy_shadow_target;
    const mm_vec3& lo = box.min;
    const mm_vec3& hi = box.max;
    const mm_vec3 centre = {(lo.x + hi.x) / 2.0f, (lo.y + hi.y) / 2.0f, (lo.z + hi.z) / 2.0f};

    // The box's lower edge decides: one from 7.9 to 20 is still offered spots, one starting at 8
    // is not. Omni lights below have no such limit.
    if (lo.z < 8.0f) {
        for (uint32_t i = 0; i < spots.count(); ++i) {
            if (!spot_touches_box(spots[i], box))
                continue;
            const c_scene_light_spot& spot = *spots[i].spot;
            const mm_camera& camera = spot.camera;
            const float d2 = distance_sq(camera.position, centre);
            const float relevance = (100.0f - spot.range * spot.range / d2) * spot.intensity;
            // The colour goes in already multiplied by the intensity, and the same intensity also
            // weighs the relevance, so it acts on both brightness and rank.
            out.offer_spot(spot.range, camera.position, camera.forward, spot.camera.fov, spot.color * spot.intensity,
                           spot.max_range, relevance, spot.shadow_target, camera.view_proj);
        }
    }

    for (uint32_t i = 0; i < omnis.count(); ++i) {
        const c_scene_light_omni& omni = *omnis[i];
        const float* bounds = omni.bounds;
        // bounds runs min x, max x, min y, max y. The comparisons are strict, so a box that just
        // touches the rectangle is kept.
        if (bounds[0] > hi.x || lo.x > bounds[1] || bounds[2] > hi.y || lo.y > bounds[3])
            continue;
        // Height is not in bounds, so it is tested with the range: a light at z 5 with range 3
        // keeps boxes that reach into 2 to 8.
        if (lo.z > omni.position.z + omni.range || omni.position.z - omni.range > hi.z)
            continue;
        const float d2 = distance_sq(omni.position, centre);
        const float relevance = (100.0f - omni.range * omni.range / d2) * omni.intensity;
        out.offer_omni(omni.range, omni.position, omni.color * omni.intensity, relevance, omni.bounds);
    }
}

void c_renderer_base_forward::choose_lights_for_sphere(const mm_vec3& centre, float radius,
                                                       c_renderer_forward_light_set& out, const spot_list& spots,
                                                       const omni_list& omnis) const
{
    for (mm_render_target*& target : out.shadow_textures)
        target = dummy_shadow_target;

    for (uint32_t i = 0; i < spots.count(); ++i) {
        if (sphere_outside(spots[i].planes, centre, radius))
            continue;
        const c_scene_light_spot& spot = *spots[i].spot;
        const mm_camera& camera = spot.camera;
        const float d2 = distance_sq(camera.position, centre);
        // The inverse of the box's ratio: a spot ranks highest at the centre.
        const float relevance = (100.0f - d2 / (spot.range * spot.range)) * spot.intensity;
        out.offer_spot(spot.range, camera.position, camera.forward, spot.camera.fov, spot.color * spot.intensity,
                       spot.max_range, relevance, spot.shadow_target, camera.view_proj);
    }

    for (uint32_t i = 0; i < omnis.count(); ++i) {
        const c_scene_light_omni& omni = *omnis[i];
        const float d2 = distance_sq(omni.position, centre);
        const float reach = omni.range + radius;
        // Compares squares and so needs no root. With range 4 and radius 2 the reach is 6: a
        // squared distance of 35 passes, and 36, just touching, does not. The light's bounds are
        // handed on but not tested here.
        if (!(reach * reach > d2))
            continue;
        const float relevance = (100.0f - omni.range * omni.range / d2) * omni.intensity;
        out.offer_omni(omni.range, omni.position, omni.color * omni.intensity, relevance, omni.bounds);
    }
}

bool c_renderer_base_forward::spot_touches_box(const c_renderer_forward_draw_lists& spot, const mm_aabb& box)
{
    const mm_plane* plane = spot.planes.data();
    for (uint32_t i = 0; i < spot.planes.count(); ++i) {
        const mm_vec3& n = plane[i].normal;
        // Takes the corner farthest along the normal; if even that one lies behind the plane, the
        // whole box does. For normal (1, 0, 0) and d 5, a box from x 1 to 4 is rejected (5 > 4),
        // and one from 1 to 5 is kept. One dot product per plane thus stands for all eight
        // corners.
        const mm_vec3 far_corner = {n.x > 0.0f ? box.max.x : box.min.x, n.y > 0.0f ? box.max.y : box.min.y,
                                    n.z > 0.0f ? box.max.z : box.min.z};
        if (plane[i].d > mm_vec3_dot(n, far_corner))
            return false;
    }
    // No single plane rejected the box. That does not prove an overlap: a box beyond a frustum
    // corner can also get here, which costs an extra light offer but loses no light.
    return true;
}

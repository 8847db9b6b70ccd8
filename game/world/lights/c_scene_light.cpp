/*
 * Keeps a level's lights and works out the environment for each step. Reading a level fills the
 * directional light and both lists, then copies the environment into saved_environment. update
 * starts from that copy and writes its result into directional, so a direct edit of those colours
 * lasts only until the next update unless save_environment is called first. Single removals and
 * clear both go through remove_light, which hands a light's GPU objects back before deleting it.
 */
#include "game/world/lights/c_scene_light.h"

#include "game/world/c_scene_level_file.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_frame_buffer.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/gpu/mm_render_target.h"

namespace {

const float TINT_STEP = 0.02f;

// The lightning flash: light colour and intensity, ambient colour and
// intensity, fog colour and intensity.
const float FLASH_ENVIRONMENT[12] = {0.8f, 0.8f, 1.0f, 10.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.8f, 0.8f, 1.0f, 1.0f};

// The order of the twelve values has to match save_environment and FLASH_ENVIRONMENT.
void set_environment(c_scene_light_directional& d, const float values[12])
{
    d.light_color = {values[0], values[1], values[2]};
    d.light_intensity = values[3];
    d.ambient_color = {values[4], values[5], values[6]};
    d.ambient_intensity = values[7];
    d.fog_color = {values[8], values[9], values[10]};
    d.fog_intensity = values[11];
}

float distance_sq(const mm_vec3& a, float x, float y, float z)
{
    const float dx = a.x - x;
    const float dy = a.y - y;
    const float dz = a.z - z;
    return dx * dx + dy * dy + dz * dz;
}

// There are no null checks because both spot constructors create all three objects; an omni may
// lack its buffer.
void give_back(mm_context* context, c_scene_light_spot* spot)
{
    context->resource_queue.remove(spot->shadow_frame_buffer);
    context->resource_queue.remove(spot->shadow_target);
    context->resource_queue.remove(spot->frustum_buffer);
}

void give_back(mm_context* context, c_scene_light_omni* omni)
{
    if (omni->volume_buffer)
        context->resource_queue.remove(omni->volume_buffer);
}

template <typename T>
void remove_light(mm_context* context, mm_owning_list<T>& lights, T* light)
{
    for (typename mm_list<T*>::node* n = lights.head(); n; n = n->next) {
        if (n->payload == light) {
            // The GPU pointers are read from the light, so this comes before delete_at destroys
            // it. Returning at once avoids stepping on from a deleted node.
            give_back(context, light);
            lights.delete_at(n);
            return;
        }
    }
}

template <typename T, typename P>
T* find_nearest(const mm_owning_list<T>& lights, float x, float y, float z, P position_of)
{
    T* nearest = nullptr;
    float nearest_sq = 0.0f;
    for (typename mm_list<T*>::node* n = lights.head(); n; n = n->next) {
        const float d = distance_sq(position_of(n->payload), x, y, z);
        // The strict comparison keeps the earlier light on a tie. Squared distances sort like real
        // ones, without a square root.
        if (!nearest || d < nearest_sq) {
            nearest = n->payload;
            nearest_sq = d;
        }
    }
    return nearest;
}

} // namespace

void c_scene_light::init(mm_context* context)
{
    const int size = c_scene_light_directional::SHADOW_SIZE;
    // The frame buffer is built on this depth target, so the target is made first.
    directional.shadow_target = context->queue_load(new mm_render_target(mm_render_target::KIND_DEPTH, size, size));
    directional.shadow_frame_buffer =
        context->queue_load(new mm_frame_buffer(size, size, nullptr, directional.shadow_target));
    // Gives update the default environment to start from before a level is read; otherwise it
    // would set all twelve values to zero.
    save_environment();
    tint_1 = {0.3f, 0.3f, -0.2f};
    tint_2 = {0.4f, 0.0f, -0.2f};
    tint_weights[0] = 1.0f;
    tint_weights[1] = 0.0f;
    tint_weights[2] = 0.0f;
    active_tint = 0;
    flash_countdown = 0;
}

void c_scene_light::update()
{
    // The active weight rises while the others fall, 0.02 a step, so a full change takes about 50
    // steps. Ten steps after a switch from level 0 to level 1 the weights are about 0.8, 0.2 and
    // 0.
    for (int i = 0; i < TINT_LEVELS; ++i) {
        float& w = tint_weights[i];
        if (i == active_tint)
            w = w + TINT_STEP > 1.0f ? 1.0f : w + TINT_STEP;
        else
            w = w - TINT_STEP < 0.0f ? 0.0f : w - TINT_STEP;
    }
    if (flash_countdown > 0) {
        // The weights above keep moving during a flash. A countdown of 10 gives ten flash steps,
        // and the eleventh step brings the saved environment back.
        --flash_countdown;
        set_environment(directional, FLASH_ENVIRONMENT);
        return;
    }
    // Restoring the saved values first keeps the tints from adding up step after step. Level 0
    // adds no offset; at weight 0.2, tint_1 adds (0.06, 0.06, -0.04).
    set_environment(directional, saved_environment);
    directional.ambient_color = directional.ambient_color + tint_weights[1] * tint_1 + tint_weights[2] * tint_2;
}

void c_scene_light::serialize(mm_context* context, mm_xml_archive& archive, mm_xml_archive::node* element)
{
    if (mm_xml_archive::node* directional_element = archive.bind_element(element, "directional"))
        directional.serialize(archive, directional_element);
    bind_object_list(archive, element, "spots", "spot", spots, [context](mm_xml_archive& a, mm_xml_archive::node* e) {
        return new c_scene_light_spot(context, a, e);
    });
    bind_object_list(archive, element, "omnis", "omni", omnis, [context](mm_xml_archive& a, mm_xml_archive::node* e) {
        return new c_scene_light_omni(context, a, e);
    });
    if (!archive.is_writing())
        save_environment();
}

void c_scene_light::save_environment()
{
    const c_scene_light_directional& d = directional;
    const float values[12] = {d.light_color.x,   d.light_color.y,   d.light_color.z,   d.light_intensity,
                              d.ambient_color.x, d.ambient_color.y, d.ambient_color.z, d.ambient_intensity,
                              d.fog_color.x,     d.fog_color.y,     d.fog_color.z,     d.fog_intensity};
    for (int i = 0; i < 12; ++i)
        saved_environment[i] = values[i];
}

c_scene_light_spot* c_scene_light::add_spot(float range, float fov, mm_context* context)
{
    return spots.add(new c_scene_light_spot(context, range, fov));
}

c_scene_light_omni* c_scene_light::add_omni(mm_context* context)
{
    c_scene_light_omni* omni = new c_scene_light_omni();
    omni->intensity = 8.0f;
    omni->create_volume_buffer(context);
    return omnis.add(omni);
}

void c_scene_light::remove_spot(mm_context* context, c_scene_light_spot* spot)
{
    remove_light(context, spots, spot);
}

void c_scene_light::remove_omni(mm_context* context, c_scene_light_omni* omni)
{
    remove_light(context, omnis, omni);
}

c_scene_light_spot* c_scene_light::find_nearest_spot(float x, float y, float z) const
{
    return find_nearest(spots, x, y, z, [](const c_scene_light_spot* s) { return s->camera.position; });
}

c_scene_light_omni* c_scene_light::find_nearest_omni(float x, float y, float z) const
{
    return find_nearest(omnis, x, y, z, [](const c_scene_light_omni* o) { return o->position; });
}

void c_scene_light::clear(mm_context* context)
{
    // Each removal takes the head off its list, which is what ends the loops. The main light's
    // shadow objects stay.
    while (spots.head())
        remove_spot(context, spots.head()->payload);
    while (omnis.head())
        remove_omni(context, omnis.head()->payload);
}

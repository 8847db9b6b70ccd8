/*
 * Keeps the strongest lights offered for one object in two fixed arrays. clear_slots empties them,
 * and each offer then finds the weakest slot of its kind and either replaces it whole or leaves it
 * untouched. The slots stand in no order of rank, so relevance is the only sign of which light
 * matters most.
 */
#include "game/render/c_renderer_forward_light_set.h"

#include <cmath>

namespace {

// The slot a new light would take: the first of the lowest relevances. A NaN
// in slot 0 reads as the cap, so any real value after it is lower.
template <typename SLOT, uint32_t N>
uint32_t weakest_slot(const SLOT (&slots)[N])
{
    const float cap = 1000000.0f;
    const float first = slots[0].relevance;
    float lowest = std::isnan(first) || first > cap ? cap : first;
    uint32_t index = 0;
    for (uint32_t k = 1; k < N; ++k) {
        // The strict comparison keeps the first of equal minima and passes over a NaN: relevances
        // 3, 1, 1, 2 give index 1.
        if (slots[k].relevance < lowest) {
            lowest = slots[k].relevance;
            index = k;
        }
    }
    return index;
}

} // namespace

void c_renderer_forward_light_set::clear_slots()
{
    // The slot structs give their floats no initial value, so each field has to be written here; a
    // field added to a slot needs its line too.
    for (c_renderer_forward_omni_slot& slot : omnis) {
        slot.position = mm_vec3();
        slot.range = 0.0f;
        slot.color = mm_vec3();
        slot.relevance = 0.0f;
        slot.bounds[0] = 0.0f;
        slot.bounds[1] = 0.0f;
        slot.bounds[2] = 0.0f;
        slot.bounds[3] = 1.0f;
    }
    for (c_renderer_forward_spot_slot& slot : spots) {
        slot.world_to_light = mm_mat4();
        slot.position = mm_vec3();
        slot.range = 0.0f;
        slot.direction = mm_vec3();
        slot.fov = 0.0f;
        slot.color = mm_vec3();
        slot.max_range = 0.0f;
        slot.relevance = 0.0f;
    }
    for (mm_render_target*& target : shadow_textures)
        target = nullptr;
}

void c_renderer_forward_light_set::offer_omni(float range, const mm_vec3& position, const mm_vec3& color,
                                              float relevance, const float bounds[4])
{
    const uint32_t index = weakest_slot(omnis);
    c_renderer_forward_omni_slot& slot = omnis[index];
    // Against the slot's own value, not the capped one.
    if (!(relevance > slot.relevance))
        return;
    slot.position = position;
    slot.range = range;
    slot.color = color;
    slot.relevance = relevance;
    for (int i = 0; i < 4; ++i)
        slot.bounds[i] = bounds[i];
}

void c_renderer_forward_light_set::offer_spot(float range, const mm_vec3& position, const mm_vec3& direction,
                                              float fov, const mm_vec3& color, float max_range, float relevance,
                                              mm_render_target* shadow_target, const mm_mat4& world_to_light)
{
    const uint32_t index = weakest_slot(spots);
    c_renderer_forward_spot_slot& slot = spots[index];
    // Written as a negated test so that a NaN relevance is turned away as well.
    if (!(relevance > slot.relevance))
        return;
    slot.world_to_light = world_to_light;
    slot.position = position;
    slot.range = range;
    slot.direction = direction;
    slot.fov = fov;
    slot.color = color;
    // A range of 30 with a max_range of 20 keeps 20.
    slot.max_range = range < max_range ? range : max_range;
    slot.relevance = relevance;
    // The same index as the slot, since a spot and its shadow map are matched by position alone.
    shadow_textures[index] = shadow_target;
}

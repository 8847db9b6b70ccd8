// c_renderer_forward_light_set: the lights one forward-lit object is shaded
// with, at most 8 omnis and 4 spots, with the shadow map that goes with each
// spot slot.
//
// Offering a light keeps the highest-ranked ones: the weakest slot (the first
// of equal minima) is overwritten only by a strictly higher relevance, so an
// equal rank never displaces a kept light and a relevance of 0 or less never
// enters an empty slot. Every field is set by the constructor and by
// clear_slots, so an uploaded set never holds an unset value; a chooser sets
// the four shadow textures before it offers anything.
//
// Held by value in the forward frame's draw records. Main thread.
#pragma once

#include "game/render/c_renderer_forward_omni_slot.h"
#include "game/render/c_renderer_forward_spot_slot.h"
#include "engine/math/mm_mat4.h"
#include "engine/math/mm_vec3.h"

#include <cstdint>

class mm_render_target;

class c_renderer_forward_light_set {
public:
    static const uint32_t OMNI_SLOTS = 8;
    static const uint32_t SPOT_SLOTS = 4;

    c_renderer_forward_light_set() { clear_slots(); }

    // Every slot empty: zero values, omni bounds (0, 0, 0, 1), identity
    // world_to_light; no shadow textures.
    void clear_slots();

    // color is the light's colour times its intensity.
    void offer_omni(float range, const mm_vec3& position, const mm_vec3& color, float relevance,
                    const float bounds[4]);
    // The slot keeps min(range, max_range) as its max_range; shadow_target
    // follows the light into its slot.
    void offer_spot(float range, const mm_vec3& position, const mm_vec3& direction, float fov, const mm_vec3& color,
                    float max_range, float relevance, mm_render_target* shadow_target, const mm_mat4& world_to_light);

    c_renderer_forward_omni_slot omnis[OMNI_SLOTS];
    c_renderer_forward_spot_slot spots[SPOT_SLOTS];
    mm_render_target* shadow_textures[SPOT_SLOTS];
};

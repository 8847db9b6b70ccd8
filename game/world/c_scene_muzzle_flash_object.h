// c_scene_muzzle_flash_object: one flash: a textured quad pointing 1 unit
// forward from the muzzle and 0.5 tall in the muzzle's frame, and a short
// orange omni light around the muzzle.
//
// Owned by c_scene_muzzle_flash. The quad's buffer belongs to the context's
// resource queue and the light to the light set; the flash list gives both
// back when it retires the flash. Main thread only.
#pragma once

#include "engine/gpu/mm_quad.h"
#include "engine/math/mm_transform.h"

#include <cstdint>

class c_scene_light;
class c_scene_light_omni;
class mm_context;
class mm_material;

class c_scene_muzzle_flash_object {
public:
    c_scene_muzzle_flash_object() = default;
    c_scene_muzzle_flash_object(const c_scene_muzzle_flash_object&) = delete;
    c_scene_muzzle_flash_object& operator=(const c_scene_muzzle_flash_object&) = delete;

    // Age 0, the quad queued with the shared material, and the light added
    // to light_set (none without a light set).
    void init(mm_context* context, mm_material* material, c_scene_light* light_set);

    mm_transform transform; // the muzzle at the time of the shot
    mm_quad quad;
    c_scene_light_omni* light = nullptr;
    int32_t age = 0; // update steps lived
};

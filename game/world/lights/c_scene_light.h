// c_scene_light: the main light with the environment, and the level's spot
// and omni lights in file order.
//
// Owns its lights; their GPU objects belong to the context's resource queue
// and go back to it when a light is removed or the set is cleared.
// saved_environment keeps the environment as last read or saved; update
// rebuilds the live environment from it each step, blending the ambient
// colour toward the alert tints or forcing a lightning flash. Main thread
// only.
#pragma once

#include "game/world/lights/c_scene_light_directional.h"
#include "game/world/lights/c_scene_light_omni.h"
#include "game/world/lights/c_scene_light_spot.h"
#include "engine/core/mm_list.h"
#include "engine/math/mm_vec3.h"
#include "engine/files/mm_xml_archive.h"

#include <cstdint>

class mm_context;

class c_scene_light {
public:
    static const int TINT_LEVELS = 3;
    static const int FLASH_FRAMES = 10; // the countdown a thunder starts

    c_scene_light() = default;
    c_scene_light(const c_scene_light&) = delete;
    c_scene_light& operator=(const c_scene_light&) = delete;

    // The main light's shadow target and frame buffer, the saved
    // environment, the tints at rest (level 0 full).
    void init(mm_context* context);
    // One step of the tint weights, then the flash or the saved environment
    // with the tints.
    void update();
    // "directional", "spots" of "spot", "omnis" of "omni"; after reading, the
    // environment is saved.
    void serialize(mm_context* context, mm_xml_archive& archive, mm_xml_archive::node* element);
    // saved_environment from the directional light's twelve values.
    void save_environment();

    // A new spot at the origin, appended.
    c_scene_light_spot* add_spot(float range, float fov, mm_context* context);
    // A default omni of intensity 8 with its box buffer, appended.
    c_scene_light_omni* add_omni(mm_context* context);
    // Nothing for a light not in the list.
    void remove_spot(mm_context* context, c_scene_light_spot* spot);
    void remove_omni(mm_context* context, c_scene_light_omni* omni);
    // The light nearest (x, y, z); the first on a tie; null when none.
    c_scene_light_spot* find_nearest_spot(float x, float y, float z) const;
    c_scene_light_omni* find_nearest_omni(float x, float y, float z) const;
    // Every spot, then every omni, deleted with its GPU objects given back.
    void clear(mm_context* context);

    c_scene_light_directional directional;
    mm_owning_list<c_scene_light_spot> spots;
    mm_owning_list<c_scene_light_omni> omnis;
    // light_color, light_intensity, ambient_color, ambient_intensity,
    // fog_color, fog_intensity.
    float saved_environment[12] = {};
    // Ambient offsets of alert levels 1 and 2.
    mm_vec3 tint_1;
    mm_vec3 tint_2;
    float tint_weights[TINT_LEVELS] = {};
    // The level whose weight rises: 0, 1 or 2; set each step from the
    // threat level.
    int32_t active_tint = 0;
    // Steps of lightning flash left.
    int32_t flash_countdown = 0;
};

// c_scene_light: the main light with the environment, and the level's spot
// and omni lights in file order.
//
// Owns its lights. saved_environment keeps the environment as last read or
// saved. Main thread only.
#pragma once

#include "c_scene_light_directional.h"
#include "c_scene_light_omni.h"
#include "c_scene_light_spot.h"
#include "mm_list.h"
#include "mm_xml_archive.h"

class c_scene_light {
public:
    c_scene_light() = default;
    c_scene_light(const c_scene_light&) = delete;
    c_scene_light& operator=(const c_scene_light&) = delete;

    // "directional", "spots" of "spot", "omnis" of "omni"; after reading, the
    // environment is saved.
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);
    // saved_environment from the directional light's twelve values.
    void save_environment();
    void clear();

    c_scene_light_directional directional;
    mm_owning_list<c_scene_light_spot> spots;
    mm_owning_list<c_scene_light_omni> omnis;
    // light_color, light_intensity, ambient_color, ambient_intensity,
    // fog_color, fog_intensity.
    float saved_environment[12] = {};
};

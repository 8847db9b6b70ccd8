// c_scene_light_omni: a point light clipped to a horizontal rectangle
// (bounds: minimum x, maximum x, minimum y, maximum y). Owned by
// c_scene_light.
#pragma once

#include "mm_vec3.h"
#include "mm_xml_archive.h"

class c_scene_light_omni {
public:
    // Range 10, colour white, intensity 1, volume on.
    c_scene_light_omni();
    // Colour black, volume on before reading.
    c_scene_light_omni(mm_xml_archive& archive, mm_xml_archive::node* element);
    c_scene_light_omni(const c_scene_light_omni&) = delete;
    c_scene_light_omni& operator=(const c_scene_light_omni&) = delete;

    // "position", "bounds", "range", "color", "intensity", "volume".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);

    mm_vec3 position;
    float bounds[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float range = 10.0f;
    mm_vec3 color = {1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    bool volume = true;
};

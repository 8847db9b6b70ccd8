// c_scene_light_directional: the level's main light (an orthographic shadow
// camera) with the environment: light, ambient and fog colours and
// intensities. Held by value in c_scene_light.
#pragma once

#include "mm_camera_orthographic.h"
#include "mm_vec3.h"
#include "mm_xml_archive.h"

class c_scene_light_directional : public mm_camera_orthographic {
public:
    // The element "directional" with the six environment values.
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);

    mm_vec3 light_color = {1.0f, 1.0f, 1.0f};
    float light_intensity = 1.0f;
    mm_vec3 ambient_color = {1.0f, 1.0f, 1.0f};
    float ambient_intensity = 0.2f;
    mm_vec3 fog_color = {0.36f, 0.44f, 0.45f};
    float fog_intensity = 1.0f;
};

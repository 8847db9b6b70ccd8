// c_scene_light_spot: a spot light: its perspective camera (the file's
// "transform" and "fov"; the light shines along the camera's +z), ranges,
// colour, intensity and light-volume flag. Owned by c_scene_light.
#pragma once

#include "mm_camera_perspective.h"
#include "mm_vec3.h"
#include "mm_xml_archive.h"

class c_scene_light_spot {
public:
    // range and max_range both range, colour white, intensity 8, volume on.
    c_scene_light_spot(float range, float fov);
    // Colour black, volume on and fov 1 before reading.
    c_scene_light_spot(mm_xml_archive& archive, mm_xml_archive::node* element);
    c_scene_light_spot(const c_scene_light_spot&) = delete;
    c_scene_light_spot& operator=(const c_scene_light_spot&) = delete;

    // "fov", "range", "max_range", "color", "intensity", "transform", "volume".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);

    float range = 0.0f;
    float max_range = 0.0f;
    mm_vec3 color;
    float intensity = 0.0f;
    bool volume = true;
    mm_camera_perspective camera;
};

// c_scene_light_directional: the level's main light (an orthographic shadow
// camera) with the environment: light, ambient and fog colours and
// intensities. Held by value in c_scene_light.
//
// The shadow target and frame buffer (2048 x 2048) are made by
// c_scene_light::init and belong to the context's resource queue; null
// before. Main thread only.
#pragma once

#include "engine/gpu/mm_camera_orthographic.h"
#include "engine/math/mm_vec3.h"
#include "engine/files/mm_xml_archive.h"

class mm_frame_buffer;
class mm_render_target;

class c_scene_light_directional : public mm_camera_orthographic {
public:
    static const int SHADOW_SIZE = 2048;

    // The element "directional" with the six environment values.
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);

    mm_render_target* shadow_target = nullptr;
    mm_frame_buffer* shadow_frame_buffer = nullptr;
    mm_vec3 light_color = {1.0f, 1.0f, 1.0f};
    float light_intensity = 1.0f;
    mm_vec3 ambient_color = {1.0f, 1.0f, 1.0f};
    float ambient_intensity = 0.2f;
    mm_vec3 fog_color = {0.36f, 0.44f, 0.45f};
    float fog_intensity = 1.0f;
};

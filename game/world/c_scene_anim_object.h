// c_scene_anim_object: an animated prop: a model file placed by a transform,
// scaled, played at a speed in clip time units per step, maybe mirrored.
// Owned by c_scene_anim.
#pragma once

#include "mm_string.h"
#include "mm_transform.h"
#include "mm_xml_archive.h"

#include <cstdint>

class mm_context;

class c_scene_anim_object {
public:
    c_scene_anim_object() = default;
    c_scene_anim_object(const c_scene_anim_object&) = delete;
    c_scene_anim_object& operator=(const c_scene_anim_object&) = delete;

    // "filename", "transform", "scale", "speed", "flip".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);
    // Loads the prop's model.
    void load(mm_context* context);

    mm_string filename;
    mm_transform transform;
    float scale = 0.0f;
    int16_t speed = 0;
    bool flip = false;
    // The clip time; wraps.
    int16_t time = 0;
};

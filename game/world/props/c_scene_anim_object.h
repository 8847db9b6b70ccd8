// c_scene_anim_object: an animated prop: a model file placed by a transform,
// scaled when loaded, playing its "idle_01" clip in a loop at speed clip
// time units per world step, maybe mirrored when drawn.
//
// Owned by c_scene_anim. The prop owns its model and the instance over it;
// clip points into the model (null when the model has no "idle_01": the
// prop is then drawn unanimated). Clip times are unsigned 16-bit and wrap.
// Main thread only.
#pragma once

#include "engine/model/mm_model.h"
#include "engine/model/mm_model_instance.h"
#include "engine/core/mm_string.h"
#include "engine/math/mm_transform.h"
#include "engine/files/mm_xml_archive.h"

#include <cstdint>

class mm_anim;
class mm_context;

class c_scene_anim_object {
public:
    c_scene_anim_object() = default;
    c_scene_anim_object(const c_scene_anim_object&) = delete;
    c_scene_anim_object& operator=(const c_scene_anim_object&) = delete;

    // "filename", "transform", "scale", "speed", "flip".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);
    // The model of filename at the prop's scale, the instance over it, the
    // clip "idle_01" (a missing clip is reported by the model) and time 0.
    void load_model(mm_context* context);
    // The instance set to the clip at the prop's time, and list rebuilt at
    // the prop's position, mirrored when flip is set.
    void build_draw_list(mm_context* context, mm_model_draw_list& list);

    mm_string filename;
    mm_transform transform;
    float scale = 0.0f;
    uint16_t speed = 0;
    bool flip = false;
    mm_model model;
    mm_model_instance instance;
    mm_anim* clip = nullptr;
    uint16_t time = 0;
};

// c_scene_audio_ambient: one ambient sound emitter: a looping sound that is
// at full volume while the listener is inside the inner box (on x and y) and
// falls linearly to silence at the outer box, panning toward the box's side.
//
// Owned by c_scene_audio. loop_slot is the emitter's cell in the sound
// device's loop list; the device owns the cell, and the emitter holds no
// sound while it is out of range or muted. Main thread only.
#pragma once

#include "engine/core/mm_string.h"
#include "engine/math/mm_vec3.h"
#include "engine/files/mm_xml_archive.h"

class mm_context;
struct mm_sound_instance;

class c_scene_audio_ambient {
public:
    c_scene_audio_ambient() = default;
    // Reads the emitter, then widens the outer box to hold the inner box
    // grown by 0.4 on x and y.
    c_scene_audio_ambient(mm_xml_archive& archive, mm_xml_archive::node* element);
    c_scene_audio_ambient(const c_scene_audio_ambient&) = delete;
    c_scene_audio_ambient& operator=(const c_scene_audio_ambient&) = delete;

    // "file_name", "inner_min", "inner_max", "outer_min", "outer_max".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);
    // Volume and pan from the listener's x and y against the boxes; starts
    // the loop (silent, through the context's sound device) when the emitter
    // becomes audible and stops it when it falls silent.
    void update(mm_context* context, float listener_x, float listener_y);

    mm_sound_instance* loop_slot = nullptr;
    mm_string file_name;
    mm_vec3 inner_min;
    mm_vec3 inner_max;
    mm_vec3 outer_min;
    mm_vec3 outer_max;
    bool muted = false;
    // The volume of the last update.
    float volume = 0.0f;
};

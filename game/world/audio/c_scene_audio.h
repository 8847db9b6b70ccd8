// c_scene_audio: the scene's sound part: the level's ambient emitters.
//
// Owns its emitters, in order of adding. Main thread only.
#pragma once

#include "c_scene_audio_ambient.h"
#include "mm_list.h"
#include "mm_xml_archive.h"

class c_scene_audio {
public:
    c_scene_audio() = default;
    c_scene_audio(const c_scene_audio&) = delete;
    c_scene_audio& operator=(const c_scene_audio&) = delete;

    // The list "ambients" of "ambient".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);

    mm_owning_list<c_scene_audio_ambient> ambients;
};

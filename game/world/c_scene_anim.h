// c_scene_anim: the level's animated props in file order. Owns them. Main
// thread only.
#pragma once

#include "c_scene_anim_object.h"
#include "mm_paged_array.h"
#include "mm_xml_archive.h"

class mm_context;

class c_scene_anim {
public:
    c_scene_anim() = default;
    c_scene_anim(const c_scene_anim&) = delete;
    c_scene_anim& operator=(const c_scene_anim&) = delete;

    // The list "anims" of "anim"; every prop read is loaded.
    void serialize(mm_context* context, mm_xml_archive& archive, mm_xml_archive::node* element);
    void clear();

    mm_owning_paged_array<c_scene_anim_object> anims;
};

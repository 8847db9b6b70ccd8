// c_scene_smoke: the level's smoke sheets in file order. Owns them. Main
// thread only.
#pragma once

#include "c_scene_smoke_effect.h"
#include "mm_paged_array.h"
#include "mm_xml_archive.h"

class mm_context;

class c_scene_smoke {
public:
    c_scene_smoke() = default;
    c_scene_smoke(const c_scene_smoke&) = delete;
    c_scene_smoke& operator=(const c_scene_smoke&) = delete;

    // The list "effects" of "effect"; every effect read is loaded.
    void serialize(mm_context* context, mm_xml_archive& archive, mm_xml_archive::node* element);
    void clear();

    mm_owning_paged_array<c_scene_smoke_effect> effects;
};

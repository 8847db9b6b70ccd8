// A named place of the level ("position" in the level file): chapter scripts
// put characters, triggers and props at markers by name. Owned by
// c_scene_position. Main thread.
#pragma once

#include "engine/core/mm_pooled.h"
#include "engine/core/mm_string.h"
#include "engine/math/mm_transform.h"
#include "engine/files/mm_xml_archive.h"

class c_scene_position_marker : public mm_pooled<c_scene_position_marker> {
public:
    c_scene_position_marker() = default;
    c_scene_position_marker(const c_scene_position_marker&) = delete;
    c_scene_position_marker& operator=(const c_scene_position_marker&) = delete;

    // "name", "position".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);

    mm_string name;
    mm_transform transform;
};

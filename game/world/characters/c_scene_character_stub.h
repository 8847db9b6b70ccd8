// c_scene_character_stub: a character placed in the level file: where it
// starts, its type, its name and its patrol route. Owned by
// c_scene_character. route_index is the route's position in the scene's
// route list, meaningful only around a save or load.
#pragma once

#include "engine/core/mm_pooled.h"
#include "engine/core/mm_string.h"
#include "engine/math/mm_vec3.h"
#include "engine/files/mm_xml_archive.h"

#include <cstdint>

class c_scene_route_object;

class c_scene_character_stub : public mm_pooled<c_scene_character_stub> {
public:
    c_scene_character_stub() = default;
    // Reads "position", "route_index", "type", "name".
    c_scene_character_stub(mm_xml_archive& archive, mm_xml_archive::node* element);
    c_scene_character_stub(const c_scene_character_stub&) = delete;
    c_scene_character_stub& operator=(const c_scene_character_stub&) = delete;

    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);

    mm_vec3 position;
    int32_t route_index = 0;
    c_scene_route_object* route = nullptr;
    int32_t type = 0;
    mm_string name;
};

// c_scene_entity_object: a named point of interest with the in-world
// element shown over it (owned by the in-world layer, not by the entity).
// Owned by c_scene_entity. Main thread only.
#pragma once

#include "engine/core/mm_string.h"
#include "engine/math/mm_vec3.h"

class c_scene_ui_element;

class c_scene_entity_object {
public:
    mm_string name;
    mm_vec3 position;
    c_scene_ui_element* element = nullptr;
};

// c_scene_entity: the named points of interest that chapter scripts set up,
// each with the in-world element shown over it.
//
// Owns its entities (in order of adding); the elements belong to the
// in-world layer. Held by value in c_scene. Main thread only.
#pragma once

#include "game/world/characters/c_scene_entity_object.h"
#include "engine/core/mm_list.h"
#include "engine/core/mm_string.h"

class c_scene_entity {
public:
    c_scene_entity() = default;
    c_scene_entity(const c_scene_entity&) = delete;
    c_scene_entity& operator=(const c_scene_entity&) = delete;

    // Appended with a copy of name at (x, y, z); the caller sets the element.
    c_scene_entity_object* add_entity(const mm_string& name, float x, float y, float z)
    {
        c_scene_entity_object* entity = new c_scene_entity_object;
        entity->name = name;
        entity->position = {x, y, z};
        return entities.add(entity);
    }

    mm_owning_list<c_scene_entity_object> entities;
};

// c_scene_entity: the named points of interest that chapter scripts set up.
// Held by value in c_scene. Main thread only.
#pragma once

class c_scene_entity {
public:
    c_scene_entity() = default;
    c_scene_entity(const c_scene_entity&) = delete;
    c_scene_entity& operator=(const c_scene_entity&) = delete;
};

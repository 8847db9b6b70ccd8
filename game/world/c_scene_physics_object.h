// c_scene_physics_object: the base of every rigid body of the scene: a box
// with its centre and orientation, half extents and mass (0: static).
//
// Owned by the list that holds it (c_scene_physics for level boxes). Main
// thread only.
#pragma once

#include "mm_transform.h"
#include "mm_vec3.h"

class c_scene_physics_box;

class c_scene_physics_object {
public:
    c_scene_physics_object() = default;
    virtual ~c_scene_physics_object() = default;
    c_scene_physics_object(const c_scene_physics_object&) = delete;
    c_scene_physics_object& operator=(const c_scene_physics_object&) = delete;

    virtual c_scene_physics_box* as_box() { return nullptr; }

    mm_transform transform;
    mm_vec3 half_size;
    float mass = 0.0f;
};

// c_scene_attached_body: a model that follows a physics body (a loose crate
// that falls and can be pushed): each step the model takes the body's frame,
// moved back by the body's offset from the model's origin.
//
// Owned by c_scene_machinery; the model and the body belong to the scene's
// meshes and physics. A record without a body moves nothing. Main thread
// only.
#pragma once

#include "engine/math/mm_vec3.h"

class c_scene_mesh_model_instance;
class c_scene_physics_box;

class c_scene_attached_body {
public:
    c_scene_attached_body() = default;
    c_scene_attached_body(const c_scene_attached_body&) = delete;
    c_scene_attached_body& operator=(const c_scene_attached_body&) = delete;

    void update();

    c_scene_mesh_model_instance* target = nullptr;
    c_scene_physics_box* body = nullptr;
    mm_vec3 offset; // the body's centre from the model's origin, in the body's frame
    float half_height = 0.0f; // of the body's box, for the chapter that built it
};

// c_scene_physics_object: the base of the scene's rigid bodies: a box of
// half extents around a centre frame, with the physics library's shape,
// motion state and body built from it.
//
// The object owns its shape, motion state and body and deletes them (body,
// motion state, shape) without touching the world: whoever added the body
// removes it from the world first. The body's user pointer is this object,
// which is how ray hits find their way back. Main thread only.
#pragma once

#include "engine/math/mm_transform.h"
#include "engine/math/mm_vec3.h"

class btBoxShape;
class btDefaultMotionState;
class btRigidBody;
class c_scene_physics_box;

class c_scene_physics_object {
public:
    c_scene_physics_object();
    virtual ~c_scene_physics_object();
    c_scene_physics_object(const c_scene_physics_object&) = delete;
    c_scene_physics_object& operator=(const c_scene_physics_object&) = delete;

    // Null here; boxes answer themselves.
    virtual c_scene_physics_box* as_box();

    mm_transform transform; // rotation rows and the centre
    mm_vec3 half_size;
    float mass; // 0: static
    btBoxShape* shape;
    btDefaultMotionState* motion_state;
    btRigidBody* body;
};

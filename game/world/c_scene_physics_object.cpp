/*
 * Starts a rigid-body record empty and static, and frees its library objects.
 */
#include "game/world/c_scene_physics_object.h"

#include <btBulletDynamicsCommon.h>

c_scene_physics_object::c_scene_physics_object()
    : mass(0.0f), shape(nullptr), motion_state(nullptr), body(nullptr)
{
}

c_scene_physics_object::~c_scene_physics_object()
{
    // The body points at the other two, so it goes first.
    delete body;
    delete motion_state;
    delete shape;
}

c_scene_physics_box* c_scene_physics_object::as_box()
{
    return nullptr;
}

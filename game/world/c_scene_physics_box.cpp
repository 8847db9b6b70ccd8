/*
 * Holds a box's record and turns it into a library body. Either constructor fills the record only;
 * create_body, run afterwards with a live world, derives shape, motion state and body from it.
 */
#include "game/world/c_scene_physics_box.h"

#include "game/world/c_scene_physics.h"

#include <btBulletDynamicsCommon.h>

#include <cassert>

c_scene_physics_box::c_scene_physics_box(float box_mass, float x, float y, float z, float half_x, float half_y,
                                         float half_z)
{
    mass = box_mass;
    transform.position = {x, y, z};
    half_size = {half_x, half_y, half_z};
}

c_scene_physics_box::c_scene_physics_box(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    serialize(archive, element);
}

void c_scene_physics_box::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_vec3(element, "half_size", &half_size);
    archive.bind_transform(element, "transform", &transform);
    archive.bind_float(element, "mass", &mass);
}

c_scene_physics_box* c_scene_physics_box::as_box()
{
    return this;
}

void c_scene_physics_box::create_body(btDiscreteDynamicsWorld* world)
{
    assert(world && "c_scene_physics_box::create_body: init the physics world first");
    delete shape;
    // The library's box shape takes half extents too, so a half_size of (1, 1, 1) gives a 2 x 2 x
    // 2 box.
    shape = new btBoxShape(btVector3(half_size.x, half_size.y, half_size.z));

    delete motion_state;
    // The body takes its starting frame from the motion state; changing transform alone afterwards
    // does not move it.
    motion_state = new btDefaultMotionState(c_scene_physics_transform_to_bullet(transform));

    btVector3 inertia(0.0f, 0.0f, 0.0f);
    // The library treats mass 0 as static, for which the inertia must stay zero.
    if (mass > 0.0f)
        shape->calculateLocalInertia(mass, inertia);

    delete body;
    body = new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(mass, motion_state, shape, inertia));
    body->setUserPointer(this);
    world->addRigidBody(body);
}

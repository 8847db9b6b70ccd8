// c_scene_physics_box: one box of the level's physics section: static level
// geometry (mass 0) or a body that gameplay moves (door leaves, cranes,
// lifts).
//
// The box keeps its own record (half size, frame, mass) and builds the
// library body from it with create_body; the body only exists once the box
// is in a world. Main thread only.
#pragma once

#include "game/world/c_scene_physics_object.h"
#include "engine/core/mm_pooled.h"
#include "engine/files/mm_xml_archive.h"

class btDiscreteDynamicsWorld;

class c_scene_physics_box : public c_scene_physics_object, public mm_pooled<c_scene_physics_box> {
public:
    // Identity rotation at (x, y, z); no shape, motion state or body yet.
    c_scene_physics_box(float mass, float x, float y, float z, float half_x, float half_y, float half_z);

    // Reads "half_size", "transform" and "mass" (a missing mass is 0:
    // static); no body yet.
    c_scene_physics_box(mm_xml_archive& archive, mm_xml_archive::node* element);

    c_scene_physics_box* as_box() override;

    // "half_size", "transform", "mass".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);

    // Builds shape, motion state and body from the record, replacing any
    // earlier ones, and adds the body to world. A body already in a world
    // must be removed from it before it is rebuilt.
    void create_body(btDiscreteDynamicsWorld* world);
};

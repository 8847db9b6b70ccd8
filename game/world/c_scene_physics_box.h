// c_scene_physics_box: one box of the level's physics section.
//
// Owned by c_scene_physics. Main thread only.
#pragma once

#include "c_scene_physics_object.h"
#include "mm_xml_archive.h"

class c_scene_physics_box : public c_scene_physics_object {
public:
    c_scene_physics_box* as_box() override { return this; }

    // "half_size", "transform", "mass".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);
};

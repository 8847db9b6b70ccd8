// c_scene_physics: the scene's physics boxes, in level-file order.
//
// Owns its boxes. Main thread only.
#pragma once

#include "c_scene_physics_box.h"
#include "mm_list.h"
#include "mm_xml_archive.h"

class c_scene_physics {
public:
    c_scene_physics() = default;
    c_scene_physics(const c_scene_physics&) = delete;
    c_scene_physics& operator=(const c_scene_physics&) = delete;

    // The list "boxes"; after reading, every box read gets its body.
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);
    // Gives the box its rigid body in the world.
    void create_body(c_scene_physics_box* box);
    void clear_boxes();

    mm_owning_list<c_scene_physics_box> boxes;
};

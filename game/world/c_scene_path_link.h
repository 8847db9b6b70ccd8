// c_scene_path_link: a directed link of the path network, from the node that
// holds it in its links array to its target.
//
// Links exist in pairs: a link's opposite is the target's link leading back.
// Both pointers are fixed up from target_index and opposite_index (the file's
// "target_id" and "opposite_index") after a load and turned into them before
// a save; the indices mean nothing at other times. A link is held by value in
// its node's array, so its address changes when that array is reallocated or
// a link before the end is removed. Main thread only.
#pragma once

#include "mm_vec3.h"
#include "mm_xml_archive.h"

#include <cstdint>

class c_scene_door_object;
class c_scene_path_node;

struct c_scene_path_link {
    // "target_id", "opposite_index", "normal", "length", "type".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);

    c_scene_path_node* target = nullptr;
    int32_t target_index = 0;
    c_scene_path_link* opposite = nullptr;
    int32_t opposite_index = 0;
    mm_vec3 direction;
    float length = 1.0f;
    // 0 level, 1 rising, 2 falling, 3 ladder, 4 ladder top; never stored.
    int32_t kind = 0;
    // False while a closed door lies on the link.
    bool passable = true;
    c_scene_door_object* door = nullptr;
    // Footstep set 0..6 (the file's "type").
    int32_t surface = 0;
};

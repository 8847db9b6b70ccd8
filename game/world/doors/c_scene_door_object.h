// c_scene_door_object: one door or hatch: its placement, state flags, leaf
// mesh, pivot kind, the two path nodes it stands between and its shroud
// look-ups.
//
// Owned by c_scene_door. node_0 and node_1 are the path nodes' positions in
// the node list, meaningful only around a save or load; path_node_0 and
// path_node_1 point at the nodes themselves. Main thread only.
#pragma once

#include "mm_string.h"
#include "mm_transform.h"
#include "mm_vec3.h"
#include "mm_xml_archive.h"

#include <cstdint>

class c_scene_path_node;

class c_scene_door_object {
public:
    c_scene_door_object() = default;
    // Reads the door, sets the open amount from is_open and places the leaf.
    c_scene_door_object(mm_xml_archive& archive, mm_xml_archive::node* element);
    c_scene_door_object(const c_scene_door_object&) = delete;
    c_scene_door_object& operator=(const c_scene_door_object&) = delete;

    // "name", "position", "is_open", "is_locked", "is_peakable", "filename",
    // "pivot", "node_0", "node_1", "is_shroud_0", "is_shroud_1",
    // "shroud_pos_0", "shroud_pos_1".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);
    // leaf_transform from the transform, the pivot and open_fraction.
    void place_leaf();

    mm_string name;
    mm_transform transform;
    bool is_open = false;
    bool is_locked = false;
    bool is_peakable = true;
    mm_string filename;
    // 0 and 1 doors, 2 to 5 hatches.
    int32_t pivot = 0;
    int32_t node_0 = 0;
    int32_t node_1 = 0;
    bool is_shroud_0 = false;
    bool is_shroud_1 = false;
    mm_vec3 shroud_pos_0;
    mm_vec3 shroud_pos_1;
    mm_transform leaf_transform;
    // 0 closed, 1 open.
    float open_fraction = 0.0f;
    c_scene_path_node* path_node_0 = nullptr;
    c_scene_path_node* path_node_1 = nullptr;
};

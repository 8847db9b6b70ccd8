// c_scene_door: the level's doors in file order.
//
// Owns its doors. Main thread only.
#pragma once

#include "c_scene_door_object.h"
#include "mm_paged_array.h"
#include "mm_xml_archive.h"

class c_scene_path;

class c_scene_door {
public:
    c_scene_door() = default;
    c_scene_door(const c_scene_door&) = delete;
    c_scene_door& operator=(const c_scene_door&) = delete;

    // The list "doors" of "door".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);
    // Before writing: node_0 and node_1 from the path nodes (0 for a node
    // not in the list; a door without a node keeps its index).
    void nodes_to_indices(const c_scene_path& path);
    // After reading: the path nodes from node_0 and node_1 (none for an
    // index outside the node list), and the door attached to the links
    // between them.
    void nodes_from_indices(const c_scene_path& path);
    void clear();

    mm_owning_paged_array<c_scene_door_object> doors;
};

// c_scene_path_node: a node of the path network with its outgoing links.
//
// Owned by c_scene_path; its links are held by value (capacity in steps of
// 16, so they move together when the array grows or shrinks). Main thread
// only.
#pragma once

#include "c_scene_path_link.h"
#include "mm_array.h"
#include "mm_string.h"
#include "mm_vec3.h"
#include "mm_xml_archive.h"

#include <cstdint>

struct c_scene_path_search_record;

class c_scene_path_node {
public:
    c_scene_path_node() = default;
    c_scene_path_node(const c_scene_path_node&) = delete;
    c_scene_path_node& operator=(const c_scene_path_node&) = delete;

    // "links" of "link", "position", "name", "cover_type".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);

    // Direction, length and kind of every link and of its opposite, from the
    // node positions.
    void update_links();
    // Marks the ladder links that arrive at a ladder's top.
    void classify_ladders();

    mm_array<c_scene_path_link> links;
    mm_vec3 position;
    mm_string name;
    c_scene_path_search_record* search_record = nullptr;
    // 0 none; 1 wall to right, 2 wall to left, 3 low to right, 4 low to left.
    int32_t cover_type = 0;
};

// c_scene_path: the path network (nodes joined by paired links) and the
// cover points.
//
// Owns its nodes and cover points. The order of nodes is the index order
// the level file uses for link targets and door nodes. Main thread only.
#pragma once

#include "c_scene_path_cover_point.h"
#include "c_scene_path_node.h"
#include "mm_map.h"
#include "mm_paged_array.h"
#include "mm_xml_archive.h"

#include <cstdint>

class c_scene_path {
public:
    c_scene_path() = default;
    c_scene_path(const c_scene_path&) = delete;
    c_scene_path& operator=(const c_scene_path&) = delete;

    // "nodes" then "cover_points". Writing first turns link pointers into
    // indices; reading then turns them back, drops broken links and
    // recomputes every link from the node positions.
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);

    void links_to_indices();
    // Keeps only links whose target and opposite indices lie in range and
    // whose opposite leads back to them alone; every survivor's opposite's
    // opposite is itself. Dropping moves a node's last link into the gap.
    void links_from_indices();

    // Position of node in nodes, or -1.
    int32_t index_of(const c_scene_path_node* node) const;
    // Every node's position in nodes, for many look-ups.
    void index_nodes(mm_map<const c_scene_path_node*, int32_t>* indices) const;

    void clear();

    mm_owning_paged_array<c_scene_path_node> nodes;
    mm_owning_paged_array<c_scene_path_cover_point> cover_points;
};

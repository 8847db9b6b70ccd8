// c_scene_path_cover_point: a place to take cover, joined to the path
// network when a level starts (c_scene_path::connect_cover_points). A plain
// record owned by the network's cover point list.
#pragma once

#include "engine/math/mm_vec3.h"
#include "engine/files/mm_xml_archive.h"

#include <cstdint>

struct c_scene_path_cover_point {
    // "position", "type".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);

    mm_vec3 position;
    int32_t cover_type = 0; // the cover types of c_scene_path_node
};

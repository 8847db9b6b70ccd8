// c_scene_path_cover_point: a place where a character may take cover, joined
// to the path network when a level starts. Owned by c_scene_path.
#pragma once

#include "mm_vec3.h"
#include "mm_xml_archive.h"

#include <cstdint>

struct c_scene_path_cover_point {
    // "position", "type".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);

    mm_vec3 position;
    int32_t cover_type = 0;
};

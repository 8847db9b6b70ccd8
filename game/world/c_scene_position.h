// c_scene_position: the level's named markers, linear areas and horizontal
// areas, each in file order.
//
// Owns what it holds. Main thread only.
#pragma once

#include "c_scene_position_horizontal_area.h"
#include "c_scene_position_linear_area.h"
#include "c_scene_position_marker.h"
#include "mm_paged_array.h"
#include "mm_xml_archive.h"

class c_scene_position {
public:
    c_scene_position() = default;
    c_scene_position(const c_scene_position&) = delete;
    c_scene_position& operator=(const c_scene_position&) = delete;

    // "positions" of "position", "linear_areas" and "horizontal_areas" of
    // "area".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);
    void clear();

    mm_owning_paged_array<c_scene_position_marker> markers;
    mm_owning_paged_array<c_scene_position_linear_area> linear_areas;
    mm_owning_paged_array<c_scene_position_horizontal_area> horizontal_areas;
};

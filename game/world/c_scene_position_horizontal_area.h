// A named box lying on the ground (its x-z extent). Areas whose name begins
// with "splash" spawn rain splashes on their floor (min.y). Owned by
// c_scene_position. Main thread.
#pragma once

#include "engine/core/mm_pooled.h"
#include "engine/core/mm_string.h"
#include "engine/math/mm_vec3.h"
#include "engine/files/mm_xml_archive.h"

class c_scene_position_horizontal_area : public mm_pooled<c_scene_position_horizontal_area> {
public:
    c_scene_position_horizontal_area() = default;
    c_scene_position_horizontal_area(const c_scene_position_horizontal_area&) = delete;
    c_scene_position_horizontal_area& operator=(const c_scene_position_horizontal_area&) = delete;

    // "name", "min", "max".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);

    mm_string name;
    mm_vec3 min;
    mm_vec3 max;
};

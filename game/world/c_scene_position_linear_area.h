// A named area with an inner and an outer box. Areas whose name begins with
// "wind" sway the characters inside them: fully within the inner box, fading
// to nothing at the outer box, on x and y. Owned by c_scene_position. Main
// thread.
#pragma once

#include "engine/core/mm_pooled.h"
#include "engine/core/mm_string.h"
#include "engine/math/mm_vec3.h"
#include "engine/files/mm_xml_archive.h"

class c_scene_position_linear_area : public mm_pooled<c_scene_position_linear_area> {
public:
    c_scene_position_linear_area() = default;
    c_scene_position_linear_area(const c_scene_position_linear_area&) = delete;
    c_scene_position_linear_area& operator=(const c_scene_position_linear_area&) = delete;

    // "name", "inner_min", "inner_max", "outer_min", "outer_max".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);

    mm_string name;
    mm_vec3 inner_min;
    mm_vec3 inner_max;
    mm_vec3 outer_min;
    mm_vec3 outer_max;
};

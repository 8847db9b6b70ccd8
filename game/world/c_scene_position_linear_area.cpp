/*
 * Binds a linear area's name and the corners of its inner and outer boxes to one XML element, each
 * corner under its own key.
 */
#include "game/world/c_scene_position_linear_area.h"

void c_scene_position_linear_area::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_string(element, "name", &name);
    archive.bind_vec3(element, "inner_min", &inner_min);
    archive.bind_vec3(element, "inner_max", &inner_max);
    archive.bind_vec3(element, "outer_min", &outer_min);
    archive.bind_vec3(element, "outer_max", &outer_max);
}

/*
 * Binds a horizontal area's name and its two corners to one XML element.
 */
#include "game/world/c_scene_position_horizontal_area.h"

void c_scene_position_horizontal_area::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_string(element, "name", &name);
    archive.bind_vec3(element, "min", &min);
    archive.bind_vec3(element, "max", &max);
}

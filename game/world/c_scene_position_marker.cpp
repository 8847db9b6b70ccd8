/*
 * Binds a marker's name and transform to one XML element; the whole transform goes under
 * "position".
 */
#include "game/world/c_scene_position_marker.h"

void c_scene_position_marker::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_string(element, "name", &name);
    archive.bind_transform(element, "position", &transform);
}

/*
 * Binds one stop's position and its wait in seconds.
 */
#include "game/world/routes/c_scene_route_point.h"

void c_scene_route_point::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_vec3(element, "position", &position);
    archive.bind_float(element, "wait", &wait);
}

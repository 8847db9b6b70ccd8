/*
 * Binds a route's points as a list, leaving each element to the point's own serialize().
 */
#include "game/world/routes/c_scene_route_object.h"

void c_scene_route_object::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_list(element, "points", "point", &points,
                      [](mm_xml_archive& a, mm_xml_archive::node* e, c_scene_route_point& point) { point.serialize(a, e); });
}

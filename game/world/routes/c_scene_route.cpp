/*
 * Binds the route list to the level archive, with m_route_pool supplying the records that are
 * read.
 */
#include "game/world/routes/c_scene_route.h"

#include "game/world/c_scene_level_file.h"

void c_scene_route::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    bind_object_list(archive, element, "routes", "route", routes,
                     read_default_into<c_scene_route_object>(m_route_pool));
}

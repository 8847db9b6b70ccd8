/*
 * Binds a stub's position, route index, type and name to a level file element; the route pointer
 * is not bound and stays null after construction.
 */
#include "game/world/characters/c_scene_character_stub.h"

c_scene_character_stub::c_scene_character_stub(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    serialize(archive, element);
}

void c_scene_character_stub::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_vec3(element, "position", &position);
    archive.bind_int(element, "route_index", &route_index);
    archive.bind_int(element, "type", &type);
    archive.bind_string(element, "name", &name);
}

#include "c_scene_character.h"

#include "c_scene_level_file.h"
#include "c_scene_route.h"

void c_scene_character::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    bind_object_list(archive, element, "stubs", "stub", stubs, read_by_constructor<c_scene_character_stub>);
}

void c_scene_character::index_stub_routes(const c_scene_route& routes)
{
    for (mm_list<c_scene_character_stub*>::node* n = stubs.head(); n; n = n->next) {
        c_scene_character_stub* stub = n->payload;
        int32_t index = stub->route ? routes.index_of(stub->route) : -1;
        stub->route_index = index < 0 ? int32_t(routes.routes.count()) : index;
    }
}

void c_scene_character::resolve_stub_routes(const c_scene_route& routes)
{
    for (mm_list<c_scene_character_stub*>::node* n = stubs.head(); n; n = n->next)
        n->payload->route = routes.at(n->payload->route_index);
}

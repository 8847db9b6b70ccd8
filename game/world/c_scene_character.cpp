/*
 * Reads and writes the character stubs and translates each stub's route between a pointer and its
 * position in the route list. Both directions count from the head of that list, so its order must
 * not change between indexing the stubs and writing the routes.
 */
#include "c_scene_character.h"

#include "c_scene_level_file.h"
#include "c_scene_route.h"
#include "mm_array.h"
#include "mm_map.h"

void c_scene_character::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    bind_object_list(archive, element, "stubs", "stub", stubs, read_by_constructor<c_scene_character_stub>);
}

void c_scene_character::index_stub_routes(const c_scene_route& routes)
{
    mm_map<const c_scene_route_object*, int32_t> route_indices;
    int32_t position = 0;
    for (mm_list<c_scene_route_object*>::node* n = routes.routes.head(); n; n = n->next)
        route_indices.insert(n->payload, position++);
    for (mm_list<c_scene_character_stub*>::node* n = stubs.head(); n; n = n->next) {
        c_scene_character_stub* stub = n->payload;
        const mm_map<const c_scene_route_object*, int32_t>::entry* index = route_indices.find(stub->route);
        // The count is one past the last index, so resolve_stub_routes turns it back into null:
        // with 3 routes, a stub without a listed route gets 3.
        stub->route_index = index ? index->value : int32_t(routes.routes.count());
    }
}

void c_scene_character::resolve_stub_routes(const c_scene_route& routes)
{
    mm_array<c_scene_route_object*, 16, false> by_index;
    // The list can only be walked, so the pointers are copied once to give every stub a direct
    // lookup.
    by_index.set_capacity(routes.routes.count());
    for (mm_list<c_scene_route_object*>::node* n = routes.routes.head(); n; n = n->next)
        *by_index.add() = n->payload;
    for (mm_list<c_scene_character_stub*>::node* n = stubs.head(); n; n = n->next) {
        int32_t index = n->payload->route_index;
        n->payload->route = index >= 0 && uint32_t(index) < by_index.count() ? by_index[uint32_t(index)] : nullptr;
    }
}

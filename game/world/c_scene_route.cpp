/*
 * Binds the list of routes to XML and converts between a route and its place in the list by
 * walking from the head. A route that is not listed gives -1, and at turns -1 back into null.
 */
#include "c_scene_route.h"

#include "c_scene_level_file.h"

void c_scene_route::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    bind_object_list(archive, element, "routes", "route", routes, read_default_then_bind<c_scene_route_object>);
}

// With three routes, at(2) gives the last and at(3) null, because the walk runs out of nodes
// first.
c_scene_route_object* c_scene_route::at(int32_t index) const
{
    if (index < 0)
        return nullptr;
    mm_list<c_scene_route_object*>::node* n = routes.head();
    for (int32_t i = 0; n && i < index; ++i)
        n = n->next;
    return n ? n->payload : nullptr;
}

int32_t c_scene_route::index_of(const c_scene_route_object* route) const
{
    int32_t i = 0;
    for (mm_list<c_scene_route_object*>::node* n = routes.head(); n; n = n->next, ++i) {
        if (n->payload == route)
            return i;
    }
    return -1;
}

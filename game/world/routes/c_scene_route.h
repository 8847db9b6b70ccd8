// c_scene_route: the level's patrol routes in file order; a character
// stub's route index is a position in this list. Owns the routes. Main
// thread only.
#pragma once

#include "c_scene_route_object.h"
#include "mm_list.h"
#include "mm_xml_archive.h"

#include <cstdint>

class c_scene_route {
public:
    c_scene_route() = default;
    c_scene_route(const c_scene_route&) = delete;
    c_scene_route& operator=(const c_scene_route&) = delete;

    // The list "routes" of "route".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);

    mm_owning_list<c_scene_route_object> routes;
};

// c_scene_route_object: one patrol route, its points in walking order (the
// patrol goes from the last point back to the first). Owned by c_scene_route.
#pragma once

#include "game/world/routes/c_scene_route_point.h"
#include "engine/core/mm_pooled.h"
#include "engine/core/mm_array.h"
#include "engine/files/mm_xml_archive.h"

class c_scene_route_object : public mm_pooled<c_scene_route_object> {
public:
    c_scene_route_object() = default;
    c_scene_route_object(const c_scene_route_object&) = delete;
    c_scene_route_object& operator=(const c_scene_route_object&) = delete;

    // The list "points" of "point".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);

    mm_array<c_scene_route_point> points;
};

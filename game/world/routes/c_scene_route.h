// c_scene_route: the level's patrol routes in file order; a character
// stub's route index is a position in this list. Owns the routes. Main
// thread only.
#pragma once

#include "game/world/routes/c_scene_route_object.h"
#include "game/world/c_scene_level_file.h"
#include "engine/core/mm_list.h"
#include "engine/math/mm_segment.h"
#include "engine/files/mm_xml_archive.h"

#include <cstdint>

class mm_context;

class c_scene_route {
public:
    c_scene_route() = default;
    c_scene_route(const c_scene_route&) = delete;
    c_scene_route& operator=(const c_scene_route&) = delete;

    // The list "routes" of "route".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);

    // A new route of one point at (x, y, z) with no wait, appended.
    c_scene_route_object* add_route(float x, float y, float z);
    // Deletes the route with its points; nothing for a route not in the
    // list. Stubs that name it are the caller's to clear.
    void remove_route(c_scene_route_object* route);
    // The point nearest the segment over every route and point, the first on
    // a tie; both null without points.
    void pick_point(const mm_segment& segment, c_scene_route_object** route, c_scene_route_point** point) const;
    // Each point as a small cross, and each route of several points as a
    // closed loop; the selected route and point stand out.
    void draw_editor(mm_context* context, const c_scene_route_object* selected_route,
                     const c_scene_route_point* selected_point) const;

private:
    // Blocks of the records a level file reads; declared ahead of their
    // list, so they outlive its records.
    mm_block_pool m_route_pool{c_scene_route_object::slot_bytes(), C_SCENE_LEVEL_RECORD_BLOCK_SLOTS};

public:
    mm_owning_list<c_scene_route_object> routes;
};

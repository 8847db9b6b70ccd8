// c_scene_character: the level's character stubs, the live characters and
// the threat level the mood music follows.
//
// Owns its stubs. Main thread only.
#pragma once

#include "c_scene_character_stub.h"
#include "mm_list.h"
#include "mm_xml_archive.h"

#include <cstdint>

class c_scene_route;

class c_scene_character {
public:
    c_scene_character() = default;
    c_scene_character(const c_scene_character&) = delete;
    c_scene_character& operator=(const c_scene_character&) = delete;

    // The list "stubs" of "stub".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);
    // Before writing: every stub's route_index from its route; a stub whose
    // route is not in the list gets the number of routes.
    void index_stub_routes(const c_scene_route& routes);
    // After reading: every stub's route from its route_index, or null.
    void resolve_stub_routes(const c_scene_route& routes);

    mm_owning_list<c_scene_character_stub> stubs;
    // 0 none, 1 a party member near a guard, 2 a guard alerted.
    int32_t threat_level = 0;
    // Frames during which the threat level is held.
    int32_t threat_hold = 0;
};

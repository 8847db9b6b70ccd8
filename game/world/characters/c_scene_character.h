// c_scene_character: the level's character stubs, the live characters and
// the threat level the mood music follows.
//
// Owns its stubs (file order) and its characters (creation order; every
// step and every search runs in that order). A killed character stays in
// objects until the scene is cleared. Main thread only.
#pragma once

#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_character_stub.h"
#include "game/world/c_scene_level_file.h"
#include "engine/core/mm_list.h"
#include "engine/math/mm_segment.h"
#include "engine/core/mm_string.h"
#include "engine/files/mm_xml_archive.h"

#include <cstdint>

class c_app_data;
class c_scene;
class c_scene_audio;
class c_scene_muzzle_flash;
class c_scene_noise;
class c_scene_path_node;
class c_scene_position;
class c_scene_route;
class mm_context;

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

    // A new character standing on node (facing +x), appended; null for a
    // null node.
    c_scene_character_object* create(c_scene_path_node* node);
    // The first character of that name; null when none, with a line printed
    // when report is set.
    c_scene_character_object* find(const mm_string& name, bool report) const;
    // One world step of every character, the guard steps when guards is
    // set, the tracing of the step's shots and the threat level; ends by
    // emptying the step's noises.
    void update(mm_context* context, c_app_data* app_data, c_scene_position* positions, c_scene* scene,
                c_scene_audio* audio, c_scene_noise* noise, c_scene_muzzle_flash* muzzle_flashes, bool guards);
    // Each shot: the one it meets first (first_in_line_of_fire) is killed
    // unless geometry stands in between.
    void trace_shots(mm_context* context, c_scene* scene, c_scene_audio* audio, const c_scene_shot_list& shots);
    // Who a shot can meet, for every shooter: the living not of the
    // shooter's faction, but for a guard's shot none he spares
    // (spared_by_guards). Of those, the one met first, geometry aside: one
    // closer than 1.0 to the shooter, ahead of him the way the shot goes,
    // whom the line of fire run back to the shooter passes through (too
    // near for the line from the muzzle); else the nearest along the line
    // within range. Never one behind the shooter or beside him away from
    // the shot. hit_point is where it is met. Null for none.
    c_scene_character_object* first_in_line_of_fire(const c_scene_shot& shot, mm_vec3* hit_point) const;
    // Where a guard sent to point, at a run or a walk, is to be aimed:
    // point, or where someone living stands there or his walk would bring
    // him to rest inside someone, the nearest spot on the guard's side of
    // it a body apart from everyone (c_scene_character_body; up to 2.5 past
    // the guard when he stands too near already), short of it by the way
    // he slides on as he brakes; an aim is taken only where his own walk,
    // stepped on a copy (a few times a call at most), rests a body apart
    // from everyone. Where he stands when none is found.
    mm_vec3 guard_stop(const c_scene_character_object& guard, const mm_vec3& point, bool running) const;
    // Whether figure is one of the party's members: in its list (party).
    bool in_party(const c_scene_character_object& figure) const;
    // A needed figure outside the party: the guards do not hunt him and
    // their shots pass him. A member, needed or not, falls to them.
    bool spared_by_guards(const c_scene_character_object& figure) const;

    // The network is about to free a link pair: walkers on it stand on their
    // node, and movements planned over it are planned again (or dropped
    // when the character was not going anywhere).
    void removing_links(const c_scene_path_link* link, const c_scene_path_link* opposite);
    // The network is about to free a node without links: walkers on it are
    // taken off the network and stand where they are.
    void removing_node(const c_scene_path_node* node);

    // Editor helpers.
    c_scene_character_stub* add_stub(float x, float y, float z);
    void draw_stubs(mm_context* context, const c_scene_character_stub* selected) const;
    // The stub nearest the segment; the first keeps a tie; null when none.
    c_scene_character_stub* pick_stub(const mm_segment& segment) const;

private:
    // Blocks of the records a level file reads; declared ahead of their
    // list, so they outlive its records.
    mm_block_pool m_stub_pool{c_scene_character_stub::slot_bytes(), C_SCENE_LEVEL_RECORD_BLOCK_SLOTS};

public:
    mm_owning_list<c_scene_character_stub> stubs;
    mm_owning_list<c_scene_character_object> objects;
    // The party's list, in its order: the game state's, which it keeps
    // while the scene lives; null where there is no party (nobody is a
    // member then).
    const mm_list<c_scene_character_object*>* party = nullptr;
    // 0 none, 1 a party member near a guard, 2 a guard alerted.
    int32_t threat_level = 0;
    // Frames during which the threat level is held.
    int32_t threat_hold = 0;
};

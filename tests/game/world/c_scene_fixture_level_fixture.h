// A small whole level for the scene's tests, built in code through the
// scene's own operations and written with save, every section filled:
//
//   x:  0    2    4    6    8  9  10   12   14   16   18   20
//       n0 - n1 - n2 - n3 - n4 -|- n5 - n6 - n7 - n8 - n9 - n10   (y 0)
//                               door
//   lirenne (party, type 1) at n0; a guard (type 0) at n8 patrolling route 0
//   (x 14 <-> 18); a bodyguard (type 7) at n10 without a route.
//
// Physics: the floor (static, 24 x 1 x 4) and a crate (mass 1) above n3.
// One mesh ("levels/fixture/room.mmm", one cube), a spot and an omni light,
// an ambient emitter, markers "spawn" and "coin_1", a "wind_1" linear area,
// a "splash_1" horizontal area, the door "front" between n4 and n5 (leaf
// "doors/leaf.mmm"), a smoke sheet and an animated prop ("props/lamp.xml"
// with its "idle_01" clip). Every file these name is written too, with the
// character views of "characters/fixture/", the muzzle flash texture and
// the parts and textures of lifts and cranes.
#pragma once

#include "game/world/c_scene.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_material.h"
#include "engine/model/mm_model.h"

#include <memory>
#include <string>
#include <vector>

// The level's path below the content folder.
extern const char* const c_scene_fixture_level_path;

// Writes every content file the level and its characters use into the
// working folder (data/rom, data/system).
void c_scene_write_fixture_files();

// Builds the level into scene (which must be empty) through its operations.
void c_scene_build_fixture_level(mm_context* context, c_scene* scene);

// Writes the files and saves the level built in a scene of its own.
void c_scene_save_fixture_level(mm_context* context);

// A level started as the game state starts it (c_scene_level_start), every
// character type drawn with the fixture's one set of views, then what the
// chapters do: party members made playable and the shrouds where each
// character stands revealed. Holds the views while the scene lives.
class c_scene_fixture_start {
public:
    void start(mm_context* context, c_scene* scene);

    mm_model side;
    mm_model quarter;
    mm_model back;
};

// What a rendered frame does to the characters: each figure posed at its
// place (this also places the muzzle its next shot leaves from).
void c_scene_pose_characters(mm_context* context, c_scene* scene);

// Lifts and cranes built the way a chapter builds them (scene meshes made
// model instances, path nodes, boxes, constraints, muted loops). The builder
// holds the markers and button materials, so it must outlive the scene's
// machinery (clear the scene first).
class c_scene_machinery_builder {
public:
    // A lift at x: cabin nodes at x - 0.5, x, x + 0.5 and floors at the
    // heights given, alternately left and right of the cabin.
    c_scene_lift* add_lift(mm_context* context, c_scene* scene, float x, const std::vector<float>& floor_heights);
    // A crane with its carriage at position, rope and hook below it on two
    // hinges, a slider along x and, with a load, a crate hung on the hook by
    // the load hinge.
    c_scene_crane* add_crane(mm_context* context, c_scene* scene, const mm_vec3& position, bool with_load);

    mm_material call_material;
    mm_material floor_materials[8];
    std::vector<std::unique_ptr<c_scene_ui_element_multibox>> markers;

private:
    c_scene_mesh_model_instance* part_at(mm_context* context, c_scene* scene, float x, float y);
    c_scene_ui_element_multibox* marker_at(const mm_vec3& p);
};

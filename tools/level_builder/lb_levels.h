// lb_levels: the program's own levels, built through the scene's operations
// and written with c_scene::save: "tex/scene.xml", the test level that fills
// every section of the level file, "mnu/scene.xml", the lit backdrop of
// the main menu, and the chapter levels, each in a file of its own
// (lb_level_<name>); with the mesh files they place and the prop's model, and
// the helpers the level files share.
//
// The meshes go first: placing a mesh or a door reads its file. Main thread.
#pragma once

#include "engine/math/mm_transform.h"
#include "engine/math/mm_vec3.h"

#include <cstddef>
#include <cstdint>

class c_scene;
class lb_mesh_file;
class mm_file_system;
class c_scene_door_object;
class c_scene_light_omni;
class c_scene_path_node;
class c_scene_route_object;
class mm_context;

// Writes the mesh files and the prop's model; count is the number written.
bool lb_build_meshes(mm_context* context, uint32_t* count);
// Writes both levels; count is the number written. False, with a printed
// line, when one could not be written.
bool lb_build_levels(mm_context* context, uint32_t* count);

// Shared by the level files.
mm_transform lb_at(float x, float y, float z);
// A named path node of a level's tables.
struct lb_node_place {
    const char* name;
    mm_vec3 position;
};
// Links the stretch end to end, making each node it names for the first time
// (an entry naming a node made before joins the stretch to that node).
void lb_add_stretch(c_scene& scene, const lb_node_place* nodes, size_t count);
// One mesh of a level's table, written with a single texture over the flat
// normal map.
struct lb_mesh_out {
    const lb_mesh_file* mesh;
    const char* path;
    const char* texture;
};
// Writes each mesh in order; count, when given, rises by one per file
// written. False, with a printed line, at the first that cannot be written.
bool lb_write_meshes(mm_file_system& files, const lb_mesh_out* meshes, size_t mesh_count, uint32_t* count);
// A ladder's two rails and its rungs, standing behind the walkway at z
// from y0 up to a step above y1, into the part being built.
void lb_add_ladder(lb_mesh_file& mesh, float x, float y0, float y1, float z);
// A flight of steps along the walk from foot to head (either may be the
// higher), each step's tread on the line between them, half_depth either
// side of their mean z, into the part being built.
void lb_add_stairs(lb_mesh_file& mesh, const mm_vec3& foot, const mm_vec3& head, float half_depth);
// A telephone box behind a walkway at x on the floor at floor_y, open
// toward the walkway: its back and side panels and its roof in box
// material, the telephone on the back panel in phone material, each a part
// of its own.
void lb_add_phone_box(lb_mesh_file& mesh, uint32_t box_material, uint32_t phone_material, float x, float floor_y);
// A static physics box filling min to max: what a path node stands on.
void lb_add_floor_box(c_scene& scene, const mm_vec3& min, const mm_vec3& max);
void lb_add_stub(c_scene& scene, const char* name, int32_t type, const mm_vec3& position,
                 c_scene_route_object* route);
// A door of the leaf mesh between nodes a and b, on their links.
c_scene_door_object* lb_add_door(mm_context* context, c_scene& scene, const char* name, const char* leaf,
                                 const mm_vec3& position, int32_t pivot, c_scene_path_node* a, c_scene_path_node* b);
// A reader recomputes every link from the node positions; the saved links
// are made the same way so that a saved level reads back unchanged.
void lb_settle_links(c_scene& scene);
// The chapter levels' night, the same in every chapter and in both
// renderers: a cold moon strong enough to show the characters' colours on
// the dark walls, little ambient light, and a fog so dark that the sky reads
// as night whether the deferred renderer fills it with the fog or the
// forward one clears it to a quarter of the fog.
void lb_set_night(c_scene& scene);
// A point light without a visible volume, reaching 6 units every way.
c_scene_light_omni* lb_add_lamp(mm_context* context, c_scene& scene, const mm_vec3& position, const mm_vec3& color,
                                float intensity);
// A fire alarm's own lamp, hung nearer the alarm's spot than any other
// light, so that the alarm finds it as the one nearest to it. Ringing, the
// alarm swings it from 1.7 to 41.7 times its colour, a red so dim that at
// the top of the swing it reddens the floor round the alarm and whoever
// stands there about as much as a walkway's lamp lights him, and never
// washes him out to white; at rest it is all but dark.
c_scene_light_omni* lb_add_alarm_lamp(mm_context* context, c_scene& scene, const mm_vec3& position);
// A lamp over a walkway, as bright, as far-reaching and of the colour every
// walkway's lamp is; its rectangle reaches as far as it does either side
// of it and above it, and down to a little over the floor of a walkway it
// hangs over, which it leaves as the night lights it, so that the floor
// around a figure's feet stays darker than the lit figure.
c_scene_light_omni* lb_add_walk_lamp(mm_context* context, c_scene& scene, const mm_vec3& position);
// Lamps hung in front of a walkway, a little over head height, one every
// spacing units from x0 to x1 (one in the middle of a shorter run): each
// lights whoever walks under it and reaches too short a way to light the
// wall behind the walkway.
struct lb_lamp_run {
    float x0, x1, floor_y, z;
};
void lb_add_walk_lamps(mm_context* context, c_scene& scene, const lb_lamp_run* runs, size_t count, float spacing);
// c_scene::save into the content folder; false, with a printed line, when
// nothing was written.
bool lb_save_level(mm_context* context, c_scene& scene, const char* path);

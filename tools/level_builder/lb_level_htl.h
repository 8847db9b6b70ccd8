// lb_level_htl: the hotel level "htl/scene.xml" and its dialogue script
// "script/ch3.xml", a stand-in with every name the hotel chapter looks up.
//
// Layout, along x: the party starts on the ground (y 0) west of the lift
// shaft at x 12; the lift serves floor0 (ground, west of the cabin), floor1
// (y 3, east), floor2 (y 6, east) and floor3 (y 9, west), each with a
// landing. The upper street at y 6 runs east from floor2 past the library,
// the observatory, gate_1, the hotel with its front door, the bellhop's beat,
// the baths and gate_2 into the cemetery, where Kovrin stands between his two
// bodyguards (both facing east, away from the party) and the lower church
// ends the street. Stairs behind the shaft join the ground to the street, so
// the network is one piece whatever floor the lift stands at; the locked
// doors "sis01" to "sis03" close side landings only. Every named marker
// but the intro trigger's stands 2 above the path it belongs to (points of
// interest are made 2 lower). Main thread.
#pragma once

#include <cstdint>

class c_scene;
class mm_context;
class mm_file_system;

// Writes the level's own mesh file; false, with a printed line, when it
// cannot. count is the number of files written.
bool lb_write_htl_meshes(mm_file_system& files, uint32_t* count);
// Fills an empty scene with the level; the machinery meshes and this level's
// mesh file must exist.
void lb_build_htl(mm_context* context, c_scene& scene);
// Writes "script/ch3.xml"; false, with a printed line, when it cannot.
bool lb_write_htl_script(mm_file_system& files);

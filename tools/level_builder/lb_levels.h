// lb_levels: the program's own levels, built through the scene's operations
// and written with c_scene::save: "tex/scene.xml", the test level that fills
// every section of the level file, and "mnu/scene.xml", the lit backdrop of
// the main menu; with the mesh files both place and the prop's model.
//
// The meshes go first: placing a mesh or a door reads its file. Main thread.
#pragma once

#include <cstdint>

class mm_context;

// Writes the mesh files and the prop's model; count is the number written.
bool lb_build_meshes(mm_context* context, uint32_t* count);
// Writes both levels; count is the number written. False, with a printed
// line, when one could not be written.
bool lb_build_levels(mm_context* context, uint32_t* count);

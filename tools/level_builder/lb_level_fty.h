// lb_level_fty: the factory level "fty/scene.xml", its props and the dialogue
// script "script/ch5.xml", a stand-in with every name the factory chapter
// looks up.
//
// Layout, along x (z 0, y up): the start area (y 0) runs from Lirenne's
// start at x -18 through the gate nodes "start_1a" and "start_1b" to the
// lift at its east end (x -4), which takes the party up to the roof (y 8);
// the roof runs east past the four observation triggers to the speech
// point. The cell (y 0, x 30 to 39) is reached only by the capture;
// its trapdoor leads down to a tunnel and up into the hall (x 48 to 110):
// the machinery under the gantry crane, its drop point, the roller and
// crucible controls, the cooling control room with the six valves, the
// tower and the escape road. The cart runs on its own track behind the hall
// (z -8, x 20 to 45) toward the crucible past x 34. Every named marker of a
// point of interest stands 2 above the path it belongs to. Main thread.
#pragma once

#include <cstdint>

class c_scene;
class mm_context;
class mm_file_system;

// Writes the factory's props and hall; false, with a printed line, when one
// cannot be written. count is the number of files written.
bool lb_write_fty_meshes(mm_file_system& files, uint32_t* count);
// Fills an empty scene with the level and registers its loops with the
// context's sound device, so that the sound pass writes them; the props and
// the machinery meshes must exist.
void lb_build_fty(mm_context* context, c_scene& scene);
// Writes "script/ch5.xml"; false, with a printed line, when it cannot.
bool lb_write_fty_script(mm_file_system& files);

// lb_level_oph: the opera level "oph/scene.xml", its stage-lift props, the
// sandbag icon and its dialogue script "script/ch6.xml", a stand-in with
// every name the opera chapter looks up.
//
// Layout, along x (z 0, y up): the street (y 0) runs from Lirenne's start at
// x -38 past the phone box, Fennick and the two accesses to the opera
// doors "oph_door_1" (x -10) and "oph_door_2" (x -4); the stage floor (y 0)
// runs east from the foyer past the power switch and the first lift button.
// Pair one serves 0 and 4: platform 1 (x 10) stands low, platform 2 (x 14)
// high; pair two serves 4 and 8: platforms 3 (x 19) and 4 (x 23) both stand
// low, so a character on each lifts both to the top (y 8), where the
// office, the exit "oph_exit" (x 29) and the roof with Kovrin and the
// escape lie; pair two's lift buttons stand between its platforms. A floor
// stops at each platform's landings, which the platform bridges while it
// stands at that stop; ladders at x 12 and 16 join the stage and the
// mezzanine (y 4) on both sides of platform 2, and the free sandbags lie on
// the stage east of it (x 26 and 27.5). Every named marker stands 2 above
// the path it belongs to (points of interest are made 2 lower). Main thread.
#pragma once

#include <cstdint>

class c_scene;
class mm_context;
class mm_file_system;

// Writes the three stage props; false, with a printed line, when it cannot.
// count is the number of files written.
bool lb_write_oph_meshes(mm_file_system& files, uint32_t* count);
// Fills an empty scene with the level and registers the pulley's sounds
// with the context's sound device, so that the sound pass writes them; the
// stage props and the test level's door leaf must exist.
void lb_build_oph(mm_context* context, c_scene& scene);
// Writes "script/ch6.xml" and "icons/weight.bmp"; false, with a printed
// line, when either cannot be written.
bool lb_write_oph_content(mm_file_system& files);

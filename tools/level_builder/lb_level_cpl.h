// lb_level_cpl: the monastery level "cpl/scene.xml", its lift cabin and
// cable-car props, the car's sounds and its dialogue script
// "script/ch7.xml", a stand-in with every name the last chapter looks up.
//
// Layout, along x (z 0, y up): the lift's shaft at x -40 with its five
// floors and ladders on both sides; the monastery ground (y 0) runs east
// from the arrival at x -30 past the intro and building triggers, the dome
// room, Oszlan and the lower station "cc_entrance" (x -1.5) onto the car's
// nodes "cc01"/"cc02" (x 0 and 1), where the car waits with its track point
// "cc01" at x 0.5. The track rises one unit for every three east to
// "cc16" at (45.5, 15); the upper station's "cc_exit" (x 47.5, y 15) lies
// beside the car's arrival, east of it Oszlan's place "wp_o_02", reached
// only by the car. The ending's "end_b"/"end_l" stand at the lower
// station, west of "cc_entrance", far out of sight of Oszlan's place. The
// boarding points
// stand on the car's link: Brask's east of the body, Oszlan's east of
// "cc01" plus 0.1. Points of interest stand 2 above the ground (they are
// made 2 lower); plain positions on it. Main thread.
#pragma once

#include <cstdint>

class c_scene;
class mm_context;
class mm_file_system;

// Writes the lift cabin and the car's three props; false, with a printed
// line, when it cannot. count is the number of files written.
bool lb_write_cpl_meshes(mm_file_system& files, uint32_t* count);
// Fills an empty scene with the level and registers the car's sounds with
// the context's sound device, so that the sound pass writes them; the
// props and the machinery's lift parts must exist.
void lb_build_cpl(mm_context* context, c_scene& scene);
// Writes "script/ch7.xml"; false, with a printed line, when it cannot.
bool lb_write_cpl_script(mm_file_system& files);

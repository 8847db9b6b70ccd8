// lb_level_tnh: the first chapter's stand-in level "tnh/scene.xml" with its
// rooms mesh, its dialogue script "script/ch1.xml", its eight tutorial
// pictures and the names of the two sounds it adds to the bank's (the bell
// and the telephone ring).
//
//   bar (y 0, x -103..-72) with the rooms upstairs (y 3) -- two hatches down
//   a ladder at x -72 -- cellar (y -4) -- ladder up at x -52 -- the street
//   (y 0) past the alley and the back entrance, the library door at x -24,
//   stairs up to the clock tower (y 6), a ladder down at x 4 to the sewers
//   (y -4, x 0..27) and the lift at x 30 with five floors (y 0 to 12).
//
// One connected network: every named position lies within a unit of a link
// and the party reaches each once its doors are open. Main thread.
#pragma once

#include <cstdint>

class c_scene;
class mm_context;
class mm_file_system;

extern const char* const LB_TNH_BELL;
extern const char* const LB_TNH_TELEPHONE_LOOP;

// The rooms mesh and the tutorial pictures; count grows by the files written.
bool lb_write_tnh_meshes(mm_file_system& files, uint32_t* count);
void lb_build_tnh(mm_context* context, c_scene& scene);
// "script/ch1.xml"; false, with a printed line, when it was not written.
bool lb_write_tnh_script(mm_context* context);

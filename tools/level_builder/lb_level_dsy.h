// lb_level_dsy: the docks level, "dsy/scene.xml", with its own meshes and the
// dialogue script "script/ch2.xml".
//
// One path network at two heights: the docks and the reservoir in the west,
// the gates, the basement and three equipment rooms along the ground to the
// east, a lift up to the laboratory floor. The reservoir's bed links lie
// 5 below the quay; the crane's beam runs over the cargo platform and the
// boat. Main thread.
#pragma once

#include <cstdint>

class mm_context;

// Writes the level's meshes (count is the number written); false, with a
// printed line, when one cannot be written.
bool lb_build_dsy_meshes(mm_context* context, uint32_t* count);
// Writes "dsy/scene.xml" and "script/ch2.xml"; count is the number written.
bool lb_build_dsy_level(mm_context* context, uint32_t* count);

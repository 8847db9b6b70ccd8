// lb_level_stn: the station level "stn/scene.xml" (lb_levels saves it) with
// its meshes (the hall, the departing train and the underground train), the
// chapter's script "script/ch4.xml", the tickets icon and the departing
// train's sound.
//
// One ground floor at y 0 along +x: the arrival, the print shop and Bruneth,
// the certificates, the arts academy and the arcade, the lift (floors at
// y 0, 3 and 6), the concourse where the passengers wander between
// "npc_wp1" and "npc_wp5", the platform with the train on a track of its own
// (nodes "train1" and "train2", which move with it), and the underground.
// Every named position lies near a link. Main thread.
#pragma once

#include <cstdint>

class c_scene;
class mm_context;
class mm_file_system;

// The hall and the two trains; count grows by the files written.
bool lb_write_stn_meshes(mm_file_system& files, uint32_t* count);
void lb_build_stn(mm_context* context, c_scene& scene);
// "script/ch4.xml", the tickets icon and the train's sound; false, with a
// printed line, when one was not written.
bool lb_write_stn_script(mm_context* context);

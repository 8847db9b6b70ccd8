// lb_level_stn: the station level "stn/scene.xml" with its meshes (the hall,
// the departing train and the underground train), the chapter's script
// "script/ch4.xml", the tickets icon and the departing train's sound.
//
// One ground floor at y 0 along +x: the arrival, the print shop and Bruneth,
// the certificates, the arts academy and the arcade, the lift (floors at
// y 0, 3 and 6), the concourse where the passengers wander between
// "npc_wp1" and "npc_wp5", the platform with the train on a track of its own
// (nodes "train1" and "train2", which move with it), and the underground.
// Every named position lies near a link. Main thread.
#pragma once

#include <cstdint>

class mm_context;

// Writes the level, its meshes, script, icon and sound; levels rises by one
// and files by the number of the other files. False, with a printed line,
// when one cannot be written.
bool lb_build_level_stn(mm_context* context, uint32_t* levels, uint32_t* files);

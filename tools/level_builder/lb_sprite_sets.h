// lb_sprite_sets: the character sprite sets, one model file per view of each
// character ("characters/<folder>/side0.xml", "quarter0.xml", "back0.xml";
// the factory worker has no back view), with each character's colour,
// alpha and normal maps beside them ("characters/<folder>/figure_d.bmp",
// "_a.bmp", "_n.bmp").
//
// Every view is the same plain cut-out figure (two legs, body, head, one
// arm with the pistol hand and the torch beam at its end, a holstered
// pistol) in the character's colours, carrying every clip and node that
// c_scene_character_visual::bind_animations looks up for that view. Written
// through the XML archive with the binders the model reader uses; the same
// bytes on every run. Main thread.
#pragma once

#include <cstdint>

class mm_file_system;

// The number of view files written (35).
extern const uint32_t LB_SPRITE_SET_COUNT;

// Writes every view file and texture; count rises by the number of files.
// False, with a printed line, when one cannot be written.
bool lb_build_sprite_sets(mm_file_system& files, uint32_t* count);

// lb_fty_effects: the factory level's effect pictures and machine sounds: the
// valve lamps, the control screen's pipe lights, the fire atlas, and the
// cart's rolling, splash and chalice sounds. Main thread.
#pragma once

#include <cstdint>

class mm_file_system;

// The sounds of the factory's cart and crucible (the sound writer draws them
// by their names).
extern const char* const LB_FTY_CART_LOOP;
extern const char* const LB_FTY_CART_HITS_LAVA;
extern const char* const LB_FTY_CHALICE;

// Writes the lamp, pipe-light and fire pictures; false, with a printed line,
// when one cannot be written. count grows by the number of files written.
bool lb_build_fty_effect_textures(mm_file_system& files, uint32_t* count);

// lb_sounds: every sound the levels and the scene's sound bank play, made
// from code and written as WAV files below the content folder.
//
// The names come from the bank itself (c_scene_audio::load_sounds registers
// each in the context's sound device) plus the loops this builder's levels
// and the boat engine start. Each name is drawn by the family its path names
// (steps, shots, doors and machines, interface cues, voices, thunder, moods,
// loops). Loops last a whole number of periods of everything in them, so
// they repeat without a click. Main thread.
#pragma once

#include "engine/core/mm_string.h"

#include <vector>

class mm_context;

// The sounds that loop, beside the bank's mood loops.
extern const char* const LB_BOAT_ENGINE_LOOP;
extern const char* const LB_TEX_AMBIENT_LOOP;
extern const char* const LB_MNU_AMBIENT_LOOP;
extern const char* const LB_WINCH_LOOP;
extern const char* const LB_LIFT_LOOP;
extern const char* const LB_ALARM_LOOP;

// Writes every sound; false, with a printed line, when one cannot be made.
// count is the number of files written.
bool lb_build_sounds(mm_context* context, uint32_t* count);

/*
 * Defines the one shared gamepad flag, which starts out false.
 */
#include "game/app/c_game_globals.h"

bool g_gamepad_used = false;

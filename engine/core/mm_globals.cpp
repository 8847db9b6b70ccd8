/*
 * Gives the two extern flags their single storage and starting values.
 */
#include "engine/core/mm_globals.h"

bool g_force_forward_render = false;
bool right_to_left = false;

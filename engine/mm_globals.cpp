/*
 * Defines the program-wide use_forward_renderer switch, which starts out off.
 */
#include "mm_globals.h"

bool use_forward_renderer = false;

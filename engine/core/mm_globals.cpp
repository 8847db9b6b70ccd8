#include "mm_globals.h"

bool use_forward_renderer = false;
bool right_to_left = false;

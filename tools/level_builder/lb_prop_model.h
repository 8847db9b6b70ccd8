// lb_prop_model: the model file of the test level's animated prop, a lamp
// hanging from one node that swings on its "idle_01" clip, written through
// the XML archive with the binders the model reader uses. Main thread.
#pragma once

#include "engine/core/mm_string.h"

class mm_file_system;

extern const char* const LB_PROP_MODEL;

// False, with a printed line, when the file cannot be written.
bool lb_write_prop_model(mm_file_system& files, const char* texture);

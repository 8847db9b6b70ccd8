// One opaque shadow caster of a spot light: a buffer at a world transform.
// Owns nothing; valid for its frame.
#pragma once

#include "engine/math/mm_transform.h"

class mm_render_buffer;

struct c_renderer_forward_caster {
    mm_transform transform;
    mm_render_buffer* buffer = nullptr;
};

// One untextured draw that the scene hands to the renderers for a frame: a
// render buffer at a world transform (cut, shadow-only, rain, water and shroud
// geometry). Owns nothing; valid for the frame it was collected in.
#pragma once

#include "engine/math/mm_transform.h"

class mm_render_buffer;

struct c_scene_mesh_draw_entry {
    mm_render_buffer* buffer;
    mm_transform transform;
};

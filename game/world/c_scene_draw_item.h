// One textured draw that the scene hands to the renderers for a frame: a
// render buffer at a world transform with its colour, normal and alpha
// textures. normal and alpha may be null (an item without alpha is drawn
// opaque). The record points into the scene and the context's queues and owns
// nothing; it is valid for the frame it was collected in.
#pragma once

#include "engine/math/mm_transform.h"

class mm_render_buffer;
class mm_texture;

struct c_scene_draw_item {
    mm_render_buffer* buffer;
    mm_transform transform;
    mm_texture* color;
    mm_texture* normal;
    mm_texture* alpha;
};

// One lit draw of a forward frame: a buffer at a world transform with its
// colour, normal and alpha textures (alpha null for opaque geometry) and the
// lights chosen for it. A new item has the identity transform, null pointers
// and an empty light set. Points into the scene and the context's queues and
// owns nothing; valid for the frame it was collected in.
#pragma once

#include "game/render/c_renderer_forward_light_set.h"
#include "engine/math/mm_transform.h"

class mm_render_buffer;
class mm_texture;

struct c_renderer_forward_lit_item {
    mm_transform transform;
    mm_render_buffer* buffer = nullptr;
    mm_texture* color = nullptr;
    mm_texture* normal = nullptr;
    mm_texture* alpha = nullptr;
    c_renderer_forward_light_set lights;
};

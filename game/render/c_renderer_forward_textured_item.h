// One unlit textured draw of a forward frame (additive geometry, smoke,
// coins, sprites, splashes, flipbooks; an alpha-tested shadow caster): a
// buffer at a world transform with one texture. A new item has the identity
// transform and null pointers. Owns nothing; valid for its frame.
#pragma once

#include "engine/math/mm_transform.h"

class mm_render_buffer;
class mm_texture;

struct c_renderer_forward_textured_item {
    mm_transform transform;
    mm_render_buffer* buffer = nullptr;
    mm_texture* texture = nullptr;
};

// c_scene_sprite: a flat textured quad that a chapter script places at a
// named position and switches on and off (indicator lights, screens). The
// renderers draw it while visible and cull it by the sphere centre, radius.
//
// Held by value in the scene's sprite array, whose elements never move, so
// a pointer to one stays valid until the scene is cleared. quad and texture belong to the
// context's resource queues. Main thread only.
#pragma once

#include "engine/math/mm_transform.h"
#include "engine/math/mm_vec3.h"

class mm_render_buffer;
class mm_texture;

struct c_scene_sprite {
    bool visible = true;
    mm_transform transform;
    mm_render_buffer* quad = nullptr; // vertex format 5, 4 vertices, 6 indices
    mm_texture* texture = nullptr;
    mm_vec3 centre;
    float radius = 1.0f; // half the quad's diagonal once placed
};

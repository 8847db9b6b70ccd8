// A whole mesh model placed at run time by a chapter script (a prop that
// moves: a lift, a fan, a train). The renderers draw each item of opaque and
// additive with transform composed in front of the item's own, while visible
// is set, when the sphere (centre, radius) is inside the view.
//
// Owned by c_scene_mesh; the address stays valid until the mesh set is
// cleared, so scripts keep pointers and move transform (and centre) as they
// go. The items point into the shared model and the context's queues. Main
// thread.
#pragma once

#include "game/world/c_scene_draw_item.h"
#include "engine/core/mm_array.h"
#include "engine/math/mm_transform.h"
#include "engine/math/mm_vec3.h"

class c_scene_mesh_model_instance {
public:
    mm_transform transform;
    mm_vec3 centre;
    float radius = 0.0f;
    mm_array<c_scene_draw_item> opaque;
    mm_array<c_scene_draw_item> additive;
    bool visible = true;
};

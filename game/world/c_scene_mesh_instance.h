// One part of one placed mesh, as entered into its render group's octree: the
// part (or shroud), the placement composed with the part's own transform, and
// the part's bounds mapped by the placement.
//
// Owned by the octree item that carries it; the part belongs to the model.
// Main thread.
#pragma once

#include "engine/math/mm_transform.h"
#include "engine/math/mm_vec3.h"

class c_scene_mesh_part;

class c_scene_mesh_instance {
public:
    c_scene_mesh_part* part = nullptr;
    mm_transform transform;
    mm_vec3 bounds_min;
    mm_vec3 bounds_max;
};

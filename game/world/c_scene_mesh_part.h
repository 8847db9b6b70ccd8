// One node of a loaded mesh file, ready to draw: the file's render buffer for
// the node's mesh, the node's transform and model-space bounds, and the
// material's textures (diffuse and normal never null; alpha null when the
// material names none).
//
// Owned by its c_scene_mesh_model; the buffer belongs to the context's
// resource queue and the textures to its texture cache. Main thread.
#pragma once

#include "engine/math/mm_transform.h"
#include "engine/math/mm_vec3.h"

class mm_render_buffer;
class mm_texture;

class c_scene_mesh_part {
public:
    c_scene_mesh_part() = default;
    // Shrouds are parts too; the model deletes every piece through this type.
    virtual ~c_scene_mesh_part() = default;
    c_scene_mesh_part(const c_scene_mesh_part&) = delete;
    c_scene_mesh_part& operator=(const c_scene_mesh_part&) = delete;

    mm_render_buffer* buffer = nullptr;
    mm_transform transform;
    mm_vec3 bounds_min;
    mm_vec3 bounds_max;
    mm_texture* diffuse = nullptr;
    mm_texture* normal = nullptr;
    mm_texture* alpha = nullptr;
};

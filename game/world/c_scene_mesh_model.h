// One loaded .mmm file: its nodes sorted into the nine render groups, and the
// file's bounding box. Loaded once per scene and shared by every placed mesh
// that names the file.
//
// parts[g] holds the pieces of render group g in file order; groups 0 to 7
// hold c_scene_mesh_part, group SHROUD_GROUP holds c_scene_mesh_shroud. The
// model owns its pieces; c_scene_mesh owns the model. Main thread.
#pragma once

#include "game/world/c_scene_mesh_part.h"
#include "game/world/c_scene_mesh_shroud.h"
#include "engine/core/mm_paged_array.h"
#include "engine/core/mm_string.h"
#include "engine/math/mm_vec3.h"

#include <cstdint>

class c_scene_mesh_model {
public:
    static const uint32_t GROUP_COUNT = 9;
    static const uint32_t SHROUD_GROUP = 8;

    c_scene_mesh_shroud* shroud(uint32_t i) const
    {
        return static_cast<c_scene_mesh_shroud*>(parts[SHROUD_GROUP][i]);
    }

    mm_string name; // the file it was loaded from: the cache key
    mm_owning_paged_array<c_scene_mesh_part> parts[GROUP_COUNT];
    mm_vec3 bounds_min;
    mm_vec3 bounds_max;
};

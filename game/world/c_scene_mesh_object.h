// One placed mesh of the level ("mesh" in the level file): an .mmm file
// name and a transform, with the
// shared model loaded from the file and, per render group, the octree items
// this placement entered (rebuilt by c_scene_mesh::rebuild_instances).
//
// Owned by c_scene_mesh's object list; the model is shared and owned there
// too, the items belong to the group octrees. Main thread.
#pragma once

#include "game/world/c_scene_mesh_instance.h"
#include "game/world/c_scene_mesh_model.h"
#include "engine/core/mm_pooled.h"
#include "engine/core/mm_array.h"
#include "engine/spatial/mm_octree_item.h"
#include "engine/core/mm_string.h"
#include "engine/math/mm_transform.h"
#include "engine/files/mm_xml_archive.h"

class c_scene_mesh_object : public mm_pooled<c_scene_mesh_object> {
public:
    c_scene_mesh_object() = default;
    c_scene_mesh_object(const c_scene_mesh_object&) = delete;
    c_scene_mesh_object& operator=(const c_scene_mesh_object&) = delete;

    // "filename", "transform".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);

    c_scene_mesh_model* model = nullptr;
    mm_string filename;
    mm_transform transform;
    mm_array<mm_octree_item<c_scene_mesh_instance>*> items[c_scene_mesh_model::GROUP_COUNT];
};

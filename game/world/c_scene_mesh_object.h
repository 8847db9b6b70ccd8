// c_scene_mesh_object: one placed mesh file of the level: its file name and
// transform. Owned by c_scene_mesh.
#pragma once

#include "mm_string.h"
#include "mm_transform.h"
#include "mm_xml_archive.h"

class c_scene_mesh_object {
public:
    c_scene_mesh_object() = default;
    c_scene_mesh_object(const c_scene_mesh_object&) = delete;
    c_scene_mesh_object& operator=(const c_scene_mesh_object&) = delete;

    // "filename", "transform".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);

    mm_string filename;
    mm_transform transform;
};

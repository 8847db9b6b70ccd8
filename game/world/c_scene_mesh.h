// c_scene_mesh: the level's placed meshes in file order.
//
// Owns its objects. Main thread only.
#pragma once

#include "c_scene_mesh_object.h"
#include "mm_list.h"
#include "mm_xml_archive.h"

class mm_context;

class c_scene_mesh {
public:
    c_scene_mesh() = default;
    c_scene_mesh(const c_scene_mesh&) = delete;
    c_scene_mesh& operator=(const c_scene_mesh&) = delete;

    // The list "meshes" of "mesh"; after reading, every object read loads
    // its mesh file and builds its render instances.
    void serialize(mm_context* context, mm_xml_archive& archive, mm_xml_archive::node* element);
    void load_object(mm_context* context, c_scene_mesh_object* object);
    void clear();

    mm_owning_list<c_scene_mesh_object> objects;
};

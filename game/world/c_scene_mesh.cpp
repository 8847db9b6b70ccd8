#include "c_scene_mesh.h"

#include "c_scene_level_file.h"

void c_scene_mesh::serialize(mm_context* context, mm_xml_archive& archive, mm_xml_archive::node* element)
{
    mm_list<c_scene_mesh_object*>::node* last = objects.tail();
    bind_object_list(archive, element, "meshes", "mesh", objects, read_default_then_bind<c_scene_mesh_object>);
    if (archive.is_writing())
        return;
    for (mm_list<c_scene_mesh_object*>::node* n = last ? last->next : objects.head(); n; n = n->next)
        load_object(context, n->payload);
}

void c_scene_mesh::load_object(mm_context*, c_scene_mesh_object*)
{
    // Mesh files and render groups are not loaded yet: objects stay records.
}

void c_scene_mesh::clear()
{
    objects.delete_all();
}

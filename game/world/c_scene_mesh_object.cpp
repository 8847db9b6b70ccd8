/*
 * Binds a placement's two stored fields; model and items are left untouched here.
 */
#include "game/world/c_scene_mesh_object.h"

void c_scene_mesh_object::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_string(element, "filename", &filename);
    archive.bind_transform(element, "transform", &transform);
}

#include "c_scene_physics_box.h"

void c_scene_physics_box::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_vec3(element, "half_size", &half_size);
    archive.bind_transform(element, "transform", &transform);
    archive.bind_float(element, "mass", &mass);
}

#include "c_scene_path_link.h"

void c_scene_path_link::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_int(element, "target_id", &target_index);
    archive.bind_int(element, "opposite_index", &opposite_index);
    archive.bind_vec3(element, "normal", &direction);
    archive.bind_float(element, "length", &length);
    archive.bind_int(element, "type", &surface);
}

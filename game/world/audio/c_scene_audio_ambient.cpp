#include "c_scene_audio_ambient.h"

#include <algorithm>

c_scene_audio_ambient::c_scene_audio_ambient(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    serialize(archive, element);
    const float margin = 0.4f;
    outer_min.x = std::min(outer_min.x, inner_min.x - margin);
    outer_min.y = std::min(outer_min.y, inner_min.y - margin);
    outer_min.z = std::min(outer_min.z, inner_min.z);
    outer_max.x = std::max(outer_max.x, inner_max.x + margin);
    outer_max.y = std::max(outer_max.y, inner_max.y + margin);
    outer_max.z = std::max(outer_max.z, inner_max.z);
}

void c_scene_audio_ambient::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_string(element, "file_name", &file_name);
    archive.bind_vec3(element, "inner_min", &inner_min);
    archive.bind_vec3(element, "inner_max", &inner_max);
    archive.bind_vec3(element, "outer_min", &outer_min);
    archive.bind_vec3(element, "outer_max", &outer_max);
}

#include "c_scene_light_omni.h"

c_scene_light_omni::c_scene_light_omni() = default;

c_scene_light_omni::c_scene_light_omni(mm_xml_archive& archive, mm_xml_archive::node* element) : color{}
{
    serialize(archive, element);
}

void c_scene_light_omni::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_vec3(element, "position", &position);
    archive.bind_bounds(element, "bounds", bounds);
    archive.bind_float(element, "range", &range);
    archive.bind_vec3(element, "color", &color);
    archive.bind_float(element, "intensity", &intensity);
    archive.bind_bool(element, "volume", &volume);
}

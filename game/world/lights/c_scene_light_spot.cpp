#include "c_scene_light_spot.h"

#include "mm_transform.h"

c_scene_light_spot::c_scene_light_spot(float range_, float fov)
    : range(range_), max_range(range_), color{1.0f, 1.0f, 1.0f}, intensity(8.0f)
{
    camera.fov = fov;
}

c_scene_light_spot::c_scene_light_spot(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    serialize(archive, element);
}

void c_scene_light_spot::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_float(element, "fov", &camera.fov);
    archive.bind_float(element, "range", &range);
    archive.bind_float(element, "max_range", &max_range);
    archive.bind_vec3(element, "color", &color);
    archive.bind_float(element, "intensity", &intensity);
    mm_transform transform;
    transform.rotation = camera.rotation;
    transform.position = camera.position;
    archive.bind_transform(element, "transform", &transform);
    camera.rotation = transform.rotation;
    camera.position = transform.position;
    archive.bind_bool(element, "volume", &volume);
}

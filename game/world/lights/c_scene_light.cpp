#include "c_scene_light.h"

#include "c_scene_level_file.h"

void c_scene_light::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    if (mm_xml_archive::node* directional_element = archive.bind_element(element, "directional"))
        directional.serialize(archive, directional_element);
    bind_object_list(archive, element, "spots", "spot", spots, read_by_constructor<c_scene_light_spot>);
    bind_object_list(archive, element, "omnis", "omni", omnis, read_by_constructor<c_scene_light_omni>);
    if (!archive.is_writing())
        save_environment();
}

void c_scene_light::save_environment()
{
    const c_scene_light_directional& d = directional;
    const float values[12] = {d.light_color.x,   d.light_color.y,   d.light_color.z,   d.light_intensity,
                              d.ambient_color.x, d.ambient_color.y, d.ambient_color.z, d.ambient_intensity,
                              d.fog_color.x,     d.fog_color.y,     d.fog_color.z,     d.fog_intensity};
    for (int i = 0; i < 12; ++i)
        saved_environment[i] = values[i];
}

void c_scene_light::clear()
{
    spots.delete_all();
    omnis.delete_all();
}

#include "c_scene_position.h"

#include "c_scene_level_file.h"

void c_scene_position::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    bind_object_list(archive, element, "positions", "position", markers, read_default_then_bind<c_scene_position_marker>);
    bind_object_list(archive, element, "linear_areas", "area", linear_areas,
                     read_default_then_bind<c_scene_position_linear_area>);
    bind_object_list(archive, element, "horizontal_areas", "area", horizontal_areas,
                     read_default_then_bind<c_scene_position_horizontal_area>);
}

void c_scene_position::clear()
{
    markers.delete_all();
    linear_areas.delete_all();
    horizontal_areas.delete_all();
}

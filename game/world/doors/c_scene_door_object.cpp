#include "c_scene_door_object.h"

c_scene_door_object::c_scene_door_object(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    serialize(archive, element);
    open_fraction = is_open ? 1.0f : 0.0f;
    place_leaf();
}

void c_scene_door_object::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_string(element, "name", &name);
    archive.bind_transform(element, "position", &transform);
    archive.bind_bool(element, "is_open", &is_open);
    archive.bind_bool(element, "is_locked", &is_locked);
    archive.bind_bool(element, "is_peakable", &is_peakable);
    archive.bind_string(element, "filename", &filename);
    archive.bind_int(element, "pivot", &pivot);
    archive.bind_int(element, "node_0", &node_0);
    archive.bind_int(element, "node_1", &node_1);
    archive.bind_bool(element, "is_shroud_0", &is_shroud_0);
    archive.bind_bool(element, "is_shroud_1", &is_shroud_1);
    archive.bind_vec3(element, "shroud_pos_0", &shroud_pos_0);
    archive.bind_vec3(element, "shroud_pos_1", &shroud_pos_1);
}

void c_scene_door_object::place_leaf()
{
    // The leaf turns with the door's pivot once doors are built; until then
    // it stands in the door's frame.
    leaf_transform = transform;
}

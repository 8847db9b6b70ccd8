#include "c_scene_anim_object.h"

void c_scene_anim_object::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_string(element, "filename", &filename);
    archive.bind_transform(element, "transform", &transform);
    archive.bind_float(element, "scale", &scale);
    // The file holds the speed as an unsigned 16-bit value.
    uint16_t file_speed = uint16_t(speed);
    archive.bind_u16(element, "speed", &file_speed);
    speed = int16_t(file_speed);
    archive.bind_bool(element, "flip", &flip);
}

void c_scene_anim_object::load(mm_context*)
{
    // Props are not drawn yet: no model to load.
}

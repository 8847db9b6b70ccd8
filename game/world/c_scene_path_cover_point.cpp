/*
 * Binds one cover point's position and type to its level-file element, in whichever direction the
 * archive runs.
 */
#include "game/world/c_scene_path_cover_point.h"

void c_scene_path_cover_point::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_vec3(element, "position", &position);
    archive.bind_int(element, "type", &cover_type);
}

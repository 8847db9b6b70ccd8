/*
 * Binds a smoke sheet's settings to its XML element; scroll_offset is not among them, so it is not
 * kept in the file.
 */
#include "c_scene_smoke_effect.h"

#include <cmath>

void c_scene_smoke_effect::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_string(element, "filename", &filename);
    archive.bind_vec3(element, "position", &position);
    archive.bind_float(element, "width", &width);
    archive.bind_float(element, "height", &height);
    archive.bind_float(element, "texture_aspect", &texture_aspect);
    // This first pass makes the value that is written positive, the one after the bind the value
    // that was read: -0.5 in the file becomes 0.5.
    scroll_speed = fabsf(scroll_speed);
    archive.bind_float(element, "scroll_speed", &scroll_speed);
    scroll_speed = fabsf(scroll_speed);
}

void c_scene_smoke_effect::load(mm_context*)
{
    // Sheets are not drawn yet: no quad and no texture to load.
}

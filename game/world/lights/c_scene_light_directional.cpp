/*
 * Binds the six environment values to named entries of one element; the shadow objects and the
 * inherited camera are not stored with them.
 */
#include "game/world/lights/c_scene_light_directional.h"

void c_scene_light_directional::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_vec3(element, "light_color", &light_color);
    archive.bind_float(element, "light_intensity", &light_intensity);
    archive.bind_vec3(element, "ambient_color", &ambient_color);
    archive.bind_float(element, "ambient_intensity", &ambient_intensity);
    archive.bind_vec3(element, "fog_color", &fog_color);
    archive.bind_float(element, "fog_intensity", &fog_intensity);
}

#include "c_scene_audio.h"

#include "c_scene_level_file.h"

void c_scene_audio::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    bind_object_list(archive, element, "ambients", "ambient", ambients, read_by_constructor<c_scene_audio_ambient>);
}

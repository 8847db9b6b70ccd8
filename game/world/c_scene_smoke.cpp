/*
 * Binds the list of smoke effects to XML and, after a read, loads the new ones.
 */
#include "c_scene_smoke.h"

#include "c_scene_level_file.h"

void c_scene_smoke::serialize(mm_context* context, mm_xml_archive& archive, mm_xml_archive::node* element)
{
    // Taken before the read: with 2 effects held and 3 appended, only indices 2 to 4 are loaded.
    uint32_t first = effects.count();
    bind_object_list(archive, element, "effects", "effect", effects, read_default_then_bind<c_scene_smoke_effect>);
    if (archive.is_writing())
        return;
    for (uint32_t i = first; i < effects.count(); ++i)
        effects[i]->load(context);
}

void c_scene_smoke::clear()
{
    effects.delete_all();
}

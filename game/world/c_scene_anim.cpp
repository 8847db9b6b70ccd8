/*
 * Reads and writes the level's animated props, then loads the ones a read has just appended.
 */
#include "c_scene_anim.h"

#include "c_scene_level_file.h"

void c_scene_anim::serialize(mm_context* context, mm_xml_archive& archive, mm_xml_archive::node* element)
{
    // Reading appends, so props already in the list must not be loaded a second time.
    uint32_t first = anims.count();
    bind_object_list(archive, element, "anims", "anim", anims, read_default_then_bind<c_scene_anim_object>);
    if (archive.is_writing())
        return;
    for (uint32_t i = first; i < anims.count(); ++i)
        anims[i]->load(context);
}

void c_scene_anim::clear()
{
    anims.delete_all();
}

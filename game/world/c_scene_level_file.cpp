/*
 * Hands the archive's "scene" root to the scene, which binds its own sections.
 */
#include "game/world/c_scene_level_file.h"

#include "game/world/c_scene.h"

void bind_level_root(mm_context* context, mm_xml_archive& archive, c_scene* scene)
{
    if (mm_xml_archive::node* root = archive.bind_root("scene"))
        scene->serialize(context, archive, root);
}

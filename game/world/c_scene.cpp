#include "c_scene.h"

#include "c_scene_level_file.h"
#include "mm_context.h"

c_scene::c_scene()
{
    physics.init();
    paths.removal_hook = this;
}

c_scene::~c_scene()
{
    // Cranes take their constraints out of the world, which goes next.
    machinery.clear();
    paths.removal_hook = nullptr;
    physics.destroy();
}

void c_scene::removing_links(c_scene_path_link* link, c_scene_path_link* opposite)
{
    // A door on the pair is named only by the links themselves; walkers and
    // route plans point at them from outside.
    characters.removing_links(link, opposite);
}

void c_scene::removing_node(c_scene_path_node* node)
{
    characters.removing_node(node);
    for (uint32_t i = 0; i < doors.doors.count(); ++i) {
        c_scene_door_object* door = doors.doors[i];
        if (door->path_node_0 == node)
            door->path_node_0 = nullptr;
        if (door->path_node_1 == node)
            door->path_node_1 = nullptr;
    }
}

void c_scene::load(mm_context* context, const mm_string& path)
{
    mm_xml_archive archive(false);
    archive.load(&context->file_system, 1, path);
    bind_level_root(context, archive, this);
}

void c_scene::save(mm_context* context, const mm_string& path)
{
    mm_xml_archive archive(true);
    bind_level_root(context, archive, this);
    archive.save(&context->file_system, 3, path);
}

void c_scene::serialize(mm_context* context, mm_xml_archive& archive, mm_xml_archive::node* element)
{
    if (archive.is_writing()) {
        characters.index_stub_routes(routes);
        doors.nodes_to_indices(paths);
    }
    if (mm_xml_archive::node* section = bind_section(archive, element, "physics"))
        physics.serialize(archive, section);
    if (mm_xml_archive::node* section = bind_section(archive, element, "paths"))
        paths.serialize(archive, section);
    if (mm_xml_archive::node* section = bind_section(archive, element, "characters"))
        characters.serialize(archive, section);
    if (mm_xml_archive::node* section = bind_section(archive, element, "routes"))
        routes.serialize(archive, section);
    if (mm_xml_archive::node* section = bind_section(archive, element, "meshes"))
        meshes.serialize(context, archive, section);
    if (mm_xml_archive::node* section = bind_section(archive, element, "lights"))
        lights.serialize(context, archive, section);
    if (mm_xml_archive::node* section = bind_section(archive, element, "audio"))
        audio.serialize(archive, section);
    if (mm_xml_archive::node* section = bind_section(archive, element, "positions"))
        positions.serialize(archive, section);
    if (mm_xml_archive::node* section = bind_section(archive, element, "doors"))
        doors.serialize(archive, section);
    if (mm_xml_archive::node* section = bind_section(archive, element, "smoke"))
        smoke.serialize(context, archive, section);
    if (mm_xml_archive::node* section = bind_section(archive, element, "anims"))
        anims.serialize(context, archive, section);
    if (!archive.is_writing()) {
        characters.resolve_stub_routes(routes);
        doors.nodes_from_indices(paths);
    }
}

void c_scene::clear(mm_context* context)
{
    machinery.clear();
    physics.clear_boxes();
    paths.clear();
    characters.objects.delete_all();
    characters.stubs.delete_all();
    routes.routes.delete_all();
    meshes.clear();
    lights.clear(context);
    audio.destroy(context);
    positions.clear();
    entities.entities.delete_all();
    doors.clear();
    smoke.clear();
    anims.clear();
    noise.clear();
    coins.clear();
}

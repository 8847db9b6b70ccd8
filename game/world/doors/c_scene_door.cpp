#include "c_scene_door.h"

#include "c_scene_level_file.h"
#include "c_scene_path.h"

namespace {

c_scene_path_node* node_at(const c_scene_path& path, int32_t index)
{
    if (index < 0 || uint32_t(index) >= path.nodes.count())
        return nullptr;
    return path.nodes[uint32_t(index)];
}

void attach_to_path_links(c_scene_door_object* door)
{
    if (!door->path_node_0 || !door->path_node_1)
        return;
    c_scene_path_link* there = door->path_node_0->find_link_to(door->path_node_1);
    c_scene_path_link* back = door->path_node_1->find_link_to(door->path_node_0);
    if (there && back) {
        there->door = door;
        back->door = door;
    }
}

} // namespace

void c_scene_door::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    bind_object_list(archive, element, "doors", "door", doors, read_by_constructor<c_scene_door_object>);
}

void c_scene_door::nodes_to_indices(const c_scene_path& path)
{
    mm_map<const c_scene_path_node*, int32_t> node_indices;
    path.index_nodes(&node_indices);
    for (uint32_t i = 0; i < doors.count(); ++i) {
        c_scene_door_object* door = doors[i];
        if (door->path_node_0) {
            const mm_map<const c_scene_path_node*, int32_t>::entry* index = node_indices.find(door->path_node_0);
            door->node_0 = index ? index->value : 0;
        }
        if (door->path_node_1) {
            const mm_map<const c_scene_path_node*, int32_t>::entry* index = node_indices.find(door->path_node_1);
            door->node_1 = index ? index->value : 0;
        }
    }
}

void c_scene_door::nodes_from_indices(const c_scene_path& path)
{
    for (uint32_t i = 0; i < doors.count(); ++i) {
        c_scene_door_object* door = doors[i];
        door->path_node_0 = node_at(path, door->node_0);
        door->path_node_1 = node_at(path, door->node_1);
        attach_to_path_links(door);
    }
}

void c_scene_door::clear()
{
    doors.delete_all();
}

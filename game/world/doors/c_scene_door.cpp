/*
 * Keeps the level's door list and translates each door's two path nodes between the pointers used
 * while the scene runs and the list indices that are stored. Before a save, nodes_to_indices must
 * run ahead of serialize; after a read, nodes_from_indices needs the path's nodes already in
 * place, since it looks them up by index and then attaches the door to the links. Removing a door
 * undoes that attachment before the record is deleted.
 */
#include "game/world/doors/c_scene_door.h"

#include "game/world/doors/c_scene_door_local.h"
#include "game/world/c_scene_level_file.h"
#include "game/world/c_scene_path.h"

#include <cstdio>

namespace {

c_scene_path_node* node_at(const c_scene_path& path, int32_t index)
{
    // With 5 nodes, 4 is the last index accepted; -1 and 5 both give null instead of reading
    // outside the array.
    if (index < 0 || uint32_t(index) >= path.nodes.count())
        return nullptr;
    return path.nodes[uint32_t(index)];
}

} // namespace

void c_scene_door::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    bind_object_list(archive, element, "doors", "door", doors,
                     read_by_constructor_into<c_scene_door_object>(m_door_pool));
}

void c_scene_door::nodes_to_indices(const c_scene_path& path)
{
    // One map built up front spares a search through the node list for each door's ends.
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
        // Comes after both pointers are set, because the links are found through the two nodes.
        door->attach_to_path_links();
    }
}

void c_scene_door::clear()
{
    doors.delete_all();
}

c_scene_door_object* c_scene_door::add_door(mm_context* context, const mm_string& name, const mm_string& filename,
                                            float x, float y, float z)
{
    c_scene_door_object* door = new c_scene_door_object;
    door->name = name;
    door->filename = filename;
    door->transform.position = {x, y, z};
    doors.add(door);
    door->place_leaf();
    door->load_mesh(context);
    return door;
}

void c_scene_door::remove_door(c_scene_door_object* door)
{
    for (uint32_t i = 0; i < doors.count(); ++i) {
        if (doors[i] != door)
            continue;
        c_scene_path_link* there = nullptr;
        c_scene_path_link* back = nullptr;
        if (c_scene_door_find_links(door, &there, &back)) {
            // Each link is cleared only if it still names this door, so another door recorded
            // there keeps its place.
            if (there->door == door)
                there->door = nullptr;
            if (back->door == door)
                back->door = nullptr;
            // Refreshed after the clearing, so that the nodes see links without the door. Both
            // node pointers are set here, as the links are found only when they are.
            door->path_node_0->refresh_search_link(there);
            door->path_node_1->refresh_search_link(back);
        }
        // The links had to let go first, since the door is gone after this. Returning at once also
        // avoids walking on through a list whose indices have shifted.
        doors.delete_at(i);
        return;
    }
}

c_scene_door_object* c_scene_door::find(const mm_string& name) const
{
    for (uint32_t i = 0; i < doors.count(); ++i) {
        if (mm_string_compare(doors[i]->name.data(), name.data()) == 0)
            return doors[i];
    }
    printf("c_scene_door : unable to find door \"%s\"\n", name.data());
    return nullptr;
}

c_scene_door_object* c_scene_door::pick_door(const mm_segment& segment) const
{
    c_scene_door_object* nearest = nullptr;
    float nearest_sq = 0.0f;
    for (uint32_t i = 0; i < doors.count(); ++i) {
        const float d = segment.distance_sq(doors[i]->transform.position);
        // Squared distances order the doors as plain ones would, without a square root.
        if (!nearest || d < nearest_sq) {
            nearest = doors[i];
            nearest_sq = d;
        }
    }
    return nearest;
}

void c_scene_door::collect_visible(const mm_array<mm_plane>& planes, mm_array<c_scene_door_object*>& out) const
{
    for (uint32_t i = 0; i < doors.count(); ++i) {
        const mm_vec3& p = doors[i]->transform.position;
        uint32_t k = 0;
        // Stops at the first plane that rejects the door: with d 10, a dot product of 6 fails (10
        // > 9) and one of 7 passes. Reaching the count means no plane rejected it, so an empty
        // plane list accepts every door.
        while (k < planes.count() && !(planes[k].d > mm_vec3_dot(planes[k].normal, p) + 3.0f))
            ++k;
        if (k == planes.count())
            *out.add() = doors[i];
    }
}

/*
 * Makes, lists and frees a node's outgoing links and mirrors the first SEARCH_LINKS of them in the
 * search table. Every change made through these methods ends by updating the table, either whole
 * or for one link. While reading, links arrive without pointers, so update_links and
 * classify_ladders can run only after the network has joined the pairs.
 */
#include "game/world/c_scene_path_node.h"

#include <new>

namespace {

const char* const COVER_TYPE_NAMES[] = {"wall to right", "wall to left", "low to right", "low to left"};

} // namespace

c_scene_path_node::c_scene_path_node()
    : cover_type(0), search_record(nullptr), search_slot(), search_link(), search_length(), search_target()
{
}

c_scene_path_node::~c_scene_path_node()
{
    for (uint32_t i = 0; i < links.count(); ++i)
        free_link(links[i]);
}

void c_scene_path_node::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    if (mm_xml_archive::node* list = archive.bind_element(element, "links")) {
        if (archive.is_writing()) {
            for (uint32_t i = 0; i < links.count(); ++i)
                links[i]->serialize(archive, archive.bind_element(list, "link"));
        } else {
            for (mm_xml_archive::node* e = mm_xml_archive::find_child(list, "link"); e;
                 e = mm_xml_archive::find_next(e, "link"))
                add_link()->serialize(archive, e);
            // add_link copied each new link's default length before serialize read the stored one,
            // so the table is refilled. Its targets stay null until the indices are resolved.
            refresh_search_links();
        }
    }
    archive.bind_vec3(element, "position", &position);
    archive.bind_string(element, "name", &name);
    archive.bind_int(element, "cover_type", &cover_type);
}

void c_scene_path_node::update_links()
{
    for (uint32_t i = 0; i < links.count(); ++i) {
        c_scene_path_link* link = links[i];
        link->update_geometry(this);
        // The opposite is measured from its own source, link->target, so its direction points back
        // and that node's table is updated. Both pointers must be set.
        link->opposite->update_geometry(link->target);
    }
}

void c_scene_path_node::classify_ladders()
{
    for (uint32_t i = 0; i < links.count(); ++i)
        links[i]->classify_ladder_top(this);
}

c_scene_path_link* c_scene_path_node::find_link_to(const c_scene_path_node* node) const
{
    for (uint32_t i = 0; i < links.count(); ++i)
        if (links[i]->target == node)
            return links[i];
    return nullptr;
}

mm_string c_scene_path_node::get_cover_type_name() const
{
    // Types start at 1 and the names at 0: type 3 reads entry 2, "low to right".
    if (cover_type >= 1 && cover_type <= 4)
        return COVER_TYPE_NAMES[cover_type - 1];
    return "unknown";
}

c_scene_path_link* c_scene_path_node::add_link()
{
    c_scene_path_link* link = link_pool ? new (link_pool->allocate()) c_scene_path_link() : new c_scene_path_link();
    *links.add() = link;
    const uint32_t i = links.count() - 1;
    if (i < SEARCH_LINKS) {
        search_link[i] = link;
        // A new link has no target, so walkable is false and the entry starts null.
        search_target[i] = link->walkable() ? link->target : nullptr;
        search_length[i] = link->length;
    }
    return link;
}

void c_scene_path_node::free_link(c_scene_path_link* link)
{
    if (!link_pool) {
        delete link;
        return;
    }
    // Placement new built the link in pool memory, so its destructor is run by hand before the
    // block goes back. link_pool must be the same as when the link was made.
    link->~c_scene_path_link();
    link_pool->release(link);
}

c_scene_path_link* c_scene_path_node::take_link_at(uint32_t i)
{
    c_scene_path_link* link = links[i];
    // Taking 1 from A, B, C, D leaves A, D, C. A loop that removes as it goes must run from the
    // end down, or it skips the link moved in.
    links.remove_at_swap(i);
    // Both the freed place and the old last place may lie in the table, so all of it is refilled.
    refresh_search_links();
    return link;
}

void c_scene_path_node::refresh_search_links()
{
    for (uint32_t i = 0; i < SEARCH_LINKS; ++i) {
        // Entries past the end of the list are cleared, so none keeps pointing at a link that was
        // taken out.
        c_scene_path_link* link = i < links.count() ? links[i] : nullptr;
        search_link[i] = link;
        search_target[i] = link && link->walkable() ? link->target : nullptr;
        search_length[i] = link ? link->length : 0.0f;
    }
}

void c_scene_path_node::refresh_search_link(const c_scene_path_link* link)
{
    for (uint32_t i = 0; i < SEARCH_LINKS; ++i) {
        // A link beyond the table's entries matches nothing, and the call then changes nothing.
        if (search_link[i] == link) {
            search_target[i] = link->walkable() ? link->target : nullptr;
            search_length[i] = link->length;
        }
    }
}

void c_scene_path_node::set_passable(c_scene_path_link* link, bool passable)
{
    // The flag is set first because the refresh reads it through walkable. A link with a door
    // stays walkable even when passable is false, and the opposite link is not touched.
    link->passable = passable;
    refresh_search_link(link);
}

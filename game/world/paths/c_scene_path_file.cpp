// The path network's level-file form and its index fix-ups.
#include "c_scene_path.h"

namespace {

typedef mm_xml_archive::node xml_node;

// Serves reading and writing alike; the archive's mode decides which way the values go. The target
// and opposite pointers are not stored, only their indices, so links_to_indices must run before
// writing and links_from_indices after reading.
void bind_link(mm_xml_archive& archive, xml_node* element, c_scene_path_link* link)
{
    archive.bind_int(element, "target_id", &link->target_index);
    archive.bind_int(element, "opposite_index", &link->opposite_index);
    archive.bind_vec3(element, "normal", &link->direction);
    archive.bind_float(element, "length", &link->length);
    archive.bind_int(element, "type", &link->surface);
}

void bind_node(mm_xml_archive& archive, xml_node* element, c_scene_path_node* node)
{
    // Writing binds one new element per link, while reading makes one link per element found, in
    // file order. That order matters, because opposite_index counts positions in this list.
    if (xml_node* list = archive.bind_element(element, "links")) {
        if (archive.is_writing()) {
            for (uint32_t i = 0; i < node->links.count(); ++i)
                bind_link(archive, archive.bind_element(list, "link"), node->links[i]);
        } else {
            for (xml_node* e = mm_xml_archive::find_child(list, "link"); e; e = mm_xml_archive::find_next(e, "link"))
                bind_link(archive, e, node->add_link());
        }
    }
    archive.bind_vec3(element, "position", &node->position);
    archive.bind_string(element, "name", &node->name);
    archive.bind_int(element, "cover_type", &node->cover_type);
}

void bind_cover_point(mm_xml_archive& archive, xml_node* element, c_scene_path_cover_point* point)
{
    archive.bind_vec3(element, "position", &point->position);
    archive.bind_int(element, "type", &point->cover_type);
}

// Refuses negative values and an index equal to count, so an empty list accepts none.
bool is_index(int32_t index, uint32_t count)
{
    return index >= 0 && uint32_t(index) < count;
}

// A link read from a file counts only as one half of a matching pair.
bool forms_pair(const c_scene_path_node* source, const c_scene_path_link* link)
{
    const c_scene_path_link* opposite = link->opposite;
    // The two links must name each other, and the opposite one must lead back to source; a link
    // naming itself fails. For example, a link of node 0 with target 1 and opposite 2 holds only
    // if link 2 of node 1 has target 0 and names that same link as its opposite.
    return link->target && opposite && opposite != link && opposite->opposite == link && opposite->target == source;
}

} // namespace

// Refreshes the stored indices from the pointers. Each link needs a non-null target, since the
// target's links are searched for the opposite one.
void c_scene_path::links_to_indices()
{
    for (uint32_t i = 0; i < nodes.count(); ++i) {
        c_scene_path_node* node = nodes[i];
        for (uint32_t j = 0; j < node->links.count(); ++j) {
            c_scene_path_link* link = node->links[j];
            int32_t target_index = find_node_index(link->target);
            // A target not found in nodes is written as 0, and so is an opposite not found below;
            // the pairing test on reading decides whether such a link stays.
            link->target_index = target_index < 0 ? 0 : target_index;
            link->opposite_index = 0;
            const c_scene_path_node* target = link->target;
            for (uint32_t k = 0; k < target->links.count(); ++k) {
                if (target->links[k] == link->opposite) {
                    link->opposite_index = int32_t(k);
                    break;
                }
            }
        }
    }
}

// Works in passes over all nodes: targets, opposites, marking, deletion. Deleting links shifts the
// positions of those behind them, so the stored indices are out of date afterwards until
// links_to_indices runs again.
void c_scene_path::links_from_indices()
{
    // Indices are resolved against the lists as read, before any link is
    // dropped; a link whose pair does not match is dropped together with
    // whatever it names, so no kept link points at a dropped one.
    for (uint32_t i = 0; i < nodes.count(); ++i) {
        c_scene_path_node* node = nodes[i];
        for (uint32_t j = 0; j < node->links.count(); ++j) {
            c_scene_path_link* link = node->links[j];
            // An index out of range gives a null target, which is also the mark for deletion in
            // the last pass.
            link->target = is_index(link->target_index, nodes.count()) ? nodes[uint32_t(link->target_index)] : nullptr;
            link->opposite = nullptr;
        }
    }
    for (uint32_t i = 0; i < nodes.count(); ++i) {
        c_scene_path_node* node = nodes[i];
        for (uint32_t j = 0; j < node->links.count(); ++j) {
            c_scene_path_link* link = node->links[j];
            // If the index is out of range, opposite stays null and the link fails forms_pair.
            if (link->target && is_index(link->opposite_index, link->target->links.count()))
                link->opposite = link->target->links[uint32_t(link->opposite_index)];
        }
    }
    // Pairing is symmetric, so marking one half never changes the verdict on
    // a matching pair.
    for (uint32_t i = 0; i < nodes.count(); ++i) {
        c_scene_path_node* node = nodes[i];
        for (uint32_t j = 0; j < node->links.count(); ++j)
            if (!forms_pair(node, node->links[j]))
                node->links[j]->target = nullptr;
    }
    // Deletion waits until every link has been judged, because forms_pair reads the opposite link,
    // which must still exist.
    for (uint32_t i = 0; i < nodes.count(); ++i) {
        c_scene_path_node* node = nodes[i];
        // Runs backwards so that taking a link out moves only those already checked: with four
        // links, dropping 2 moves 3 into its place. take_link_at gives the link up, so it is
        // deleted here.
        for (uint32_t j = node->links.count(); j-- > 0;)
            if (!node->links[j]->target)
                delete node->take_link_at(j);
    }
}

// Writes the network to the archive or reads it back, by the archive's mode. Reading appends to
// nodes, while the stored target indices count from the start of the list, so the network must be
// empty before a load.
void c_scene_path::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    bool writing = archive.is_writing();
    // Has to precede the node list, as bind_link writes the indices set here.
    if (writing)
        links_to_indices();
    if (xml_node* list = archive.bind_element(element, "nodes")) {
        if (writing) {
            for (uint32_t i = 0; i < nodes.count(); ++i)
                bind_node(archive, archive.bind_element(list, "node"), nodes[i]);
        } else {
            for (xml_node* e = mm_xml_archive::find_child(list, "node"); e; e = mm_xml_archive::find_next(e, "node")) {
                c_scene_path_node* node = new c_scene_path_node();
                nodes.add(node);
                bind_node(archive, e, node);
            }
        }
    }
    // Cover points carry no indices, so they need no fix-up after reading.
    if (xml_node* list = archive.bind_element(element, "cover_points")) {
        if (writing) {
            for (uint32_t i = 0; i < cover_points.count(); ++i)
                bind_cover_point(archive, archive.bind_element(list, "point"), cover_points[i]);
        } else {
            for (xml_node* e = mm_xml_archive::find_child(list, "point"); e;
                 e = mm_xml_archive::find_next(e, "point")) {
                c_scene_path_cover_point* point = new c_scene_path_cover_point();
                cover_points.add(point);
                bind_cover_point(archive, e, point);
            }
        }
    }
    if (writing)
        return;
    // Only possible once all nodes are read, since a link may name a node further down the file.
    links_from_indices();
    // Finished for every node before the next loop starts, so classify_ladders runs with all
    // nodes' links updated.
    for (uint32_t i = 0; i < nodes.count(); ++i)
        nodes[i]->update_links();
    for (uint32_t i = 0; i < nodes.count(); ++i)
        nodes[i]->classify_ladders();
}

// The path network's level-file form and its index fix-ups.
#include "game/world/c_scene_level_file.h"
#include "game/world/c_scene_path.h"

void c_scene_path::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    if (archive.is_writing())
        links_to_indices();
    bind_object_list(archive, element, "nodes", "node", nodes,
                     [this](mm_xml_archive& archive, mm_xml_archive::node* item) {
                         c_scene_path_node* node = make_node();
                         node->serialize(archive, item);
                         return node;
                     });
    bind_object_list(archive, element, "cover_points", "point", cover_points,
                     read_default_then_bind<c_scene_path_cover_point>);
    if (archive.is_writing())
        return;
    links_from_indices();
    for (uint32_t i = 0; i < nodes.count(); ++i)
        nodes[i]->update_links();
    for (uint32_t i = 0; i < nodes.count(); ++i)
        nodes[i]->classify_ladders();
}

void c_scene_path::index_nodes(mm_map<const c_scene_path_node*, int32_t>* indices) const
{
    indices->clear();
    for (uint32_t i = 0; i < nodes.count(); ++i)
        indices->insert(nodes[i], int32_t(i));
}

void c_scene_path::links_to_indices()
{
    mm_map<const c_scene_path_node*, int32_t> node_indices;
    index_nodes(&node_indices);
    for (uint32_t n = 0; n < nodes.count(); ++n) {
        c_scene_path_node* node = nodes[n];
        for (uint32_t i = 0; i < node->links.count(); ++i) {
            c_scene_path_link* link = node->links[i];
            const mm_map<const c_scene_path_node*, int32_t>::entry* target = node_indices.find(link->target);
            link->target_index = target ? target->value : 0;
            link->opposite_index = 0;
            if (!target)
                continue;
            const c_scene_path_node* back = link->target;
            for (uint32_t k = 0; k < back->links.count(); ++k) {
                if (back->links[k] == link->opposite) {
                    link->opposite_index = int32_t(k);
                    break;
                }
            }
        }
    }
}

void c_scene_path::links_from_indices()
{
    // Links are addressed by one flat number, first[node] + position, in the
    // lists as read.
    uint32_t node_count = nodes.count();
    mm_array<uint32_t, 16, false> first;
    first.resize(node_count + 1);
    uint32_t total = 0;
    for (uint32_t n = 0; n < node_count; ++n) {
        first[n] = total;
        total += nodes[n]->links.count();
    }
    first[node_count] = total;

    auto in_range = [&](const c_scene_path_link* link) {
        return link->target_index >= 0 && uint32_t(link->target_index) < node_count && link->opposite_index >= 0 &&
               uint32_t(link->opposite_index) < nodes[uint32_t(link->target_index)]->links.count();
    };
    auto opposite_of = [&](const c_scene_path_link* link) {
        return nodes[uint32_t(link->target_index)]->links[uint32_t(link->opposite_index)];
    };
    auto flat_opposite = [&](const c_scene_path_link* link) {
        return first[uint32_t(link->target_index)] + uint32_t(link->opposite_index);
    };

    // claims: how many links name each link as their opposite.
    mm_array<uint32_t, 16, true> claims;
    claims.resize(total);
    for (uint32_t n = 0; n < node_count; ++n) {
        const c_scene_path_node* node = nodes[n];
        for (uint32_t i = 0; i < node->links.count(); ++i)
            if (in_range(node->links[i]))
                ++claims[flat_opposite(node->links[i])];
    }

    // A link is kept only in a pair: it and its opposite (another link) name
    // each other and nothing else names either of them. The verdict is the same for both
    // halves, so a kept link never points at a dropped one. Kept links get
    // their pointers before anything moves; the others are marked by a null
    // target.
    for (uint32_t n = 0; n < node_count; ++n) {
        c_scene_path_node* node = nodes[n];
        for (uint32_t i = 0; i < node->links.count(); ++i) {
            c_scene_path_link* link = node->links[i];
            bool kept = false;
            if (in_range(link) && claims[first[n] + i] == 1 && claims[flat_opposite(link)] == 1) {
                const c_scene_path_link* back = opposite_of(link);
                kept = back != link && in_range(back) && uint32_t(back->target_index) == n &&
                       uint32_t(back->opposite_index) == i;
            }
            link->target = kept ? nodes[uint32_t(link->target_index)] : nullptr;
            link->opposite = kept ? opposite_of(link) : nullptr;
        }
    }
    for (uint32_t n = 0; n < node_count; ++n) {
        c_scene_path_node* node = nodes[n];
        for (uint32_t i = node->links.count(); i-- > 0;)
            if (!node->links[i]->target)
                node->free_link(node->take_link_at(i));
        node->refresh_search_links();
    }
}

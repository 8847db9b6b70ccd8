#include "c_scene_path.h"

#include "c_scene_level_file.h"

void c_scene_path::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    if (archive.is_writing())
        links_to_indices();
    bind_object_list(archive, element, "nodes", "node", nodes, read_default_then_bind<c_scene_path_node>);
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

int32_t c_scene_path::index_of(const c_scene_path_node* node) const
{
    for (uint32_t i = 0; i < nodes.count(); ++i) {
        if (nodes[i] == node)
            return int32_t(i);
    }
    return -1;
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
        mm_array<c_scene_path_link>& links = nodes[n]->links;
        for (uint32_t i = 0; i < links.count(); ++i) {
            c_scene_path_link& link = links[i];
            const mm_map<const c_scene_path_node*, int32_t>::entry* target = node_indices.find(link.target);
            link.target_index = target ? target->value : 0;
            link.opposite_index = 0;
            if (!target || !link.opposite)
                continue;
            const mm_array<c_scene_path_link>& back = link.target->links;
            if (back.count() && link.opposite >= back.data() && link.opposite < back.data() + back.count())
                link.opposite_index = int32_t(link.opposite - back.data());
        }
    }
}

void c_scene_path::links_from_indices()
{
    // Links are addressed by one flat number: first[node] + position.
    uint32_t node_count = nodes.count();
    mm_array<uint32_t, 16, false> first;
    first.resize(node_count + 1);
    uint32_t total = 0;
    for (uint32_t n = 0; n < node_count; ++n) {
        first[n] = total;
        total += nodes[n]->links.count();
    }
    first[node_count] = total;

    auto in_range = [&](const c_scene_path_link& link) {
        return link.target_index >= 0 && uint32_t(link.target_index) < node_count && link.opposite_index >= 0 &&
               uint32_t(link.opposite_index) < nodes[uint32_t(link.target_index)]->links.count();
    };
    auto flat_opposite = [&](const c_scene_path_link& link) {
        return first[uint32_t(link.target_index)] + uint32_t(link.opposite_index);
    };

    // claims: how many links name each link as their opposite. moved_to: a
    // link's position after the drops. origin: which link a position holds.
    mm_array<uint32_t, 16, false> claims;
    mm_array<uint32_t, 16, false> moved_to;
    mm_array<uint32_t, 16, false> origin;
    claims.resize(total);
    moved_to.resize(total);
    origin.resize(total);
    for (uint32_t n = 0; n < node_count; ++n) {
        const mm_array<c_scene_path_link>& links = nodes[n]->links;
        for (uint32_t i = 0; i < links.count(); ++i) {
            claims[first[n] + i] = 0;
            moved_to[first[n] + i] = i;
            origin[first[n] + i] = i;
        }
    }
    for (uint32_t n = 0; n < node_count; ++n) {
        const mm_array<c_scene_path_link>& links = nodes[n]->links;
        for (uint32_t i = 0; i < links.count(); ++i) {
            if (in_range(links[i]))
                ++claims[flat_opposite(links[i])];
        }
    }

    // A link is kept only in a pair: it and its opposite name each other,
    // and nothing else names either of them.
    auto keep = [&](uint32_t n, const c_scene_path_link& link, uint32_t i) {
        if (!in_range(link) || claims[first[n] + i] != 1 || claims[flat_opposite(link)] != 1)
            return false;
        const c_scene_path_link& back =
            nodes[uint32_t(link.target_index)]->links[uint32_t(link.opposite_index)];
        return in_range(back) && uint32_t(back.target_index) == n && uint32_t(back.opposite_index) == i;
    };
    // Decided for every link before any is moved, since positions change.
    mm_array<bool, 16, false> kept;
    kept.resize(total);
    for (uint32_t n = 0; n < node_count; ++n) {
        const mm_array<c_scene_path_link>& links = nodes[n]->links;
        for (uint32_t i = 0; i < links.count(); ++i)
            kept[first[n] + i] = keep(n, links[i], i);
    }

    for (uint32_t n = 0; n < node_count; ++n) {
        mm_array<c_scene_path_link>& links = nodes[n]->links;
        for (uint32_t i = links.count(); i-- > 0;) {
            if (kept[first[n] + origin[first[n] + i]])
                continue;
            uint32_t last = links.count() - 1;
            origin[first[n] + i] = origin[first[n] + last];
            moved_to[first[n] + origin[first[n] + i]] = i;
            links.remove_at_swap(i);
        }
    }

    for (uint32_t n = 0; n < node_count; ++n) {
        mm_array<c_scene_path_link>& links = nodes[n]->links;
        for (uint32_t i = 0; i < links.count(); ++i) {
            c_scene_path_link& link = links[i];
            c_scene_path_node* target = nodes[uint32_t(link.target_index)];
            link.target = target;
            link.opposite = &target->links[moved_to[flat_opposite(link)]];
        }
    }
}

void c_scene_path::clear()
{
    nodes.delete_all();
    cover_points.delete_all();
}

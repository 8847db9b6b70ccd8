/*
 * Edits and searches a graph in which a join between two nodes is a pair of links, one stored in
 * each node's list. Nodes are built through make_node, which ties them to the shared link pool,
 * and link_nodes fills both halves of a pair together. Removal goes through unlink_nodes, which
 * takes the links out of the lists and lets free_pairs tell the hook before freeing them. validate
 * and connect_cover_points are built on these steps, so a link pointer held across them can go
 * stale.
 */
#include "game/world/c_scene_path.h"

#include "game/world/c_scene_path_local.h"
#include "engine/app/mm_context.h"

#include <cfloat>
#include <cstdio>

namespace {

const mm_vec3 UP = {0.0f, 1.0f, 0.0f};

// Nodes closer than this (squared) are one node to validate.
const float DUPLICATE_DISTANCE_SQ = 0.0001f;
// Cover point joins this close to a link end use the end node itself.
const float COVER_SPLIT_MIN = 0.01f;
const float COVER_SPLIT_MAX = 0.99f;

const uint32_t NODE_COLOUR = 0xffffffffu;
const uint32_t COVER_POINT_COLOUR = 0xffffff00u;
const uint32_t SURFACE_COLOURS[] = {0x880000ffu, 0x8800ff00u, 0x88ff0000u, 0x8800ffffu, 0x88ffff00u, 0x88ff00ffu};

bool same_name(const mm_string& a, const mm_string& b)
{
    return a.length() == b.length() && mm_string_compare(a.data(), b.data()) == 0;
}

// A block of either kind is 16 to 32 KB: a few for a level's network.
const uint32_t NODE_BLOCK_SLOTS = 128;
// Node slots are whole cache lines, so that a node's search fields and
// position share its first line (the pool starts its blocks on a line).
const size_t LINE_BYTES = 64;
const uint32_t LINK_BLOCK_SLOTS = 256;

} // namespace

// Adding LINE_BYTES - 1 and masking rounds the node slot up to whole lines: 100 bytes become 163
// and mask to 128, while 64 stays 64. The mask works only while LINE_BYTES is a power of two.
c_scene_path::c_scene_path()
    : m_node_pool((c_scene_path_node::slot_bytes() + LINE_BYTES - 1) & ~(LINE_BYTES - 1), NODE_BLOCK_SLOTS),
      m_link_pool(sizeof(c_scene_path_link), LINK_BLOCK_SLOTS), removal_hook(nullptr)
{
}

c_scene_path_node* c_scene_path::make_node()
{
    c_scene_path_node* node = new (m_node_pool) c_scene_path_node();
    // Set before the node is handed out, because link_nodes calls add_link on it and the node
    // makes its links in this pool.
    node->link_pool = &m_link_pool;
    return node;
}

c_scene_path_node* c_scene_path::add_node(float x, float y, float z)
{
    c_scene_path_node* node = make_node();
    node->position = {x, y, z};
    nodes.add(node);
    return node;
}

int32_t c_scene_path::index_of(const c_scene_path_node* node) const
{
    for (uint32_t i = 0; i < nodes.count(); ++i)
        if (nodes[i] == node)
            return int32_t(i);
    return -1;
}

void c_scene_path::remove_node(c_scene_path_node* node)
{
    int32_t index = index_of(node);
    if (index < 0)
        return;
    // Each pass takes out at least links[0], plus any other link to the same neighbour, so the
    // loop ends. The index found above stays valid, because unlinking does not reorder nodes.
    while (node->links.count())
        unlink_nodes(node, node->links[0]->target);
    // By now the hook has heard of each lost pair, and the node is still alive and in its slot.
    if (removal_hook)
        removal_hook->removing_node(node);
    nodes.delete_at_swap(uint32_t(index));
}

c_scene_path_link* c_scene_path::link_nodes(c_scene_path_node* a, c_scene_path_node* b)
{
    c_scene_path_link* ab = a->add_link();
    c_scene_path_link* ba = b->add_link();
    ab->target = b;
    ab->opposite = ba;
    ba->target = a;
    ba->opposite = ab;
    // For a at (0, 0, 0) and b at (3, 0, 4) both lengths are 5, ab points along (0.6, 0, 0.8) and
    // ba along the negated vector.
    mm_vec3 d = b->position - a->position;
    ab->length = ba->length = d.length();
    ab->direction = d;
    ab->direction.normalize();
    ba->direction = -d;
    ba->direction.normalize();
    a->refresh_search_link(ab);
    b->refresh_search_link(ba);
    return ba;
}

c_scene_path_node* c_scene_path::unlink_nodes(c_scene_path_node* a, c_scene_path_node* b)
{
    mm_array<taken_link> taken;
    // Walking from the end keeps the indices still to be visited valid when a link is taken out.
    for (uint32_t i = a->links.count(); i-- > 0;)
        if (a->links[i]->target == b)
            *taken.add() = {a->take_link_at(i), a};
    // When a and b are the same node, the first loop has already taken both halves and this one
    // finds nothing.
    for (uint32_t i = b->links.count(); i-- > 0;)
        if (b->links[i]->target == a)
            *taken.add() = {b->take_link_at(i), b};
    free_pairs(taken);
    return a;
}

void c_scene_path::free_pairs(mm_array<taken_link>& taken)
{
    // Both links of each pair are in taken; the hook hears of each pair once.
    if (removal_hook) {
        // This must finish before the freeing loop, as it reads opposite from links in taken and
        // hands live links to the hook. With ab and ba in taken, ab is announced at i = 0; at i =
        // 1 the inner loop finds ab as the opposite of ba and skips it.
        for (uint32_t i = 0; i < taken.count(); ++i) {
            bool told = false;
            for (uint32_t j = 0; j < i && !told; ++j)
                told = taken[j].link == taken[i].link->opposite;
            if (!told)
                removal_hook->removing_links(taken[i].link, taken[i].link->opposite);
        }
    }
    for (uint32_t i = 0; i < taken.count(); ++i)
        taken[i].source->free_link(taken[i].link);
}

c_scene_path_link* c_scene_path::find_link(const mm_string& name_a, const mm_string& name_b) const
{
    for (uint32_t i = 0; i < nodes.count(); ++i) {
        const c_scene_path_node* node = nodes[i];
        if (!same_name(node->name, name_a))
            continue;
        // A node with the right name but no fitting link does not end the search; later nodes of
        // the same name are tried too.
        for (uint32_t j = 0; j < node->links.count(); ++j)
            if (same_name(node->links[j]->target->name, name_b))
                return node->links[j];
    }
    return nullptr;
}

void c_scene_path::replace_opposite_link(const c_scene_path_link* old_link, c_scene_path_link* new_link)
{
    for (uint32_t i = 0; i < nodes.count(); ++i) {
        c_scene_path_node* node = nodes[i];
        // old_link is only compared by address, and its own fields are not read.
        for (uint32_t j = 0; j < node->links.count(); ++j)
            if (node->links[j]->opposite == old_link)
                node->links[j]->opposite = new_link;
    }
}

c_scene_path_node* c_scene_path::find_node(const mm_string& name) const
{
    for (uint32_t i = 0; i < nodes.count(); ++i)
        if (same_name(nodes[i]->name, name))
            return nodes[i];
    return nullptr;
}

c_scene_path_cover_point* c_scene_path::add_cover_point(float x, float y, float z)
{
    c_scene_path_cover_point* point = new c_scene_path_cover_point();
    point->position = {x, y, z};
    point->cover_type = 1;
    cover_points.add(point);
    return point;
}

void c_scene_path::remove_cover_point(c_scene_path_cover_point* point)
{
    for (uint32_t i = 0; i < cover_points.count(); ++i) {
        if (cover_points[i] == point) {
            cover_points.delete_at(i);
            return;
        }
    }
}

void c_scene_path::find_nearest_link_point(float x, float y, float z, c_scene_path_link** link, float* fraction,
                                           mm_vec3* point) const
{
    find_nearest_link_point({x, y, z}, [](const mm_vec3&) { return true; }, link, fraction, point);
}

c_scene_path_node* c_scene_path::pick_node(const mm_segment& segment) const
{
    mm_vec3 along = segment.end - segment.start;
    float along_sq = mm_vec3_dot(along, along);
    c_scene_path_node* best_node = nullptr;
    float best = FLT_MAX;
    for (uint32_t i = 0; i < nodes.count(); ++i) {
        const mm_vec3& p = nodes[i]->position;
        // Projects the node onto the segment and clamps to its ends. For a segment from (0, 0, 0)
        // to (10, 0, 0) and a node at (4, 3, 0), t is 0.4 and the squared distance 9. A segment of
        // no length gives t = 0, which avoids dividing by zero.
        float t = along_sq > 0.0f ? c_scene_path_clamp_unit(mm_vec3_dot(p - segment.start, along) / along_sq) : 0.0f;
        float d = c_scene_path_distance_sq(segment.start + along * t, p);
        if (d < best) {
            best = d;
            best_node = nodes[i];
        }
    }
    return best_node;
}

c_scene_path_link* c_scene_path::pick_link(const mm_segment& segment) const
{
    c_scene_path_link* best_link = nullptr;
    float best = FLT_MAX;
    for (uint32_t i = 0; i < nodes.count(); ++i) {
        const c_scene_path_node* source = nodes[i];
        for (uint32_t j = 0; j < source->links.count(); ++j) {
            c_scene_path_link* l = source->links[j];
            mm_segment along_link;
            along_link.start = source->position;
            along_link.end = l->target->position;
            // Each pair is measured twice, once from either end, so the result may be either of
            // its two links.
            float d = segment.distance_sq(along_link);
            if (d < best) {
                best = d;
                best_link = l;
            }
        }
    }
    return best_link;
}

void c_scene_path::validate()
{
    // Removes one node per pass and then scans afresh, since the removal moves the last node into
    // the gap. The limit is a squared distance: nodes 0.005 apart give 0.000025 and count as
    // duplicates. Of two such nodes the one with the lower index goes, along with its links.
    for (;;) {
        c_scene_path_node* duplicate = nullptr;
        for (uint32_t i = 0; i < nodes.count() && !duplicate; ++i)
            for (uint32_t j = 0; j < nodes.count() && !duplicate; ++j)
                if (i != j && c_scene_path_distance_sq(nodes[i]->position, nodes[j]->position) < DUPLICATE_DISTANCE_SQ)
                    duplicate = nodes[i];
        if (!duplicate)
            break;
        printf("duplicate path node found at x: %f y: %f\n", duplicate->position.x, duplicate->position.y);
        remove_node(duplicate);
    }
    // Runs after the duplicates are gone. Each pass unlinks every link between the two nodes
    // found, leaving them unjoined, so the link count falls until no doubled target is left.
    for (;;) {
        c_scene_path_node* doubled = nullptr;
        c_scene_path_node* target = nullptr;
        for (uint32_t i = 0; i < nodes.count() && !doubled; ++i) {
            const c_scene_path_node* node = nodes[i];
            for (uint32_t j = 0; j < node->links.count() && !doubled; ++j)
                for (uint32_t k = j + 1; k < node->links.count() && !doubled; ++k)
                    if (node->links[j]->target == node->links[k]->target) {
                        doubled = nodes[i];
                        target = node->links[j]->target;
                    }
        }
        if (!doubled)
            break;
        printf("path node: double linked target found\n");
        unlink_nodes(doubled, target);
    }
}

void c_scene_path::connect_cover_points()
{
    for (uint32_t i = 0; i < cover_points.count(); ++i) {
        const c_scene_path_cover_point* cover = cover_points[i];
        c_scene_path_link* nearest = nullptr;
        float t = 0.0f;
        mm_vec3 q;
        // The search runs before the cover node is added. Nodes and links made for earlier cover
        // points are already in the network, so a later point may join one of those.
        find_nearest_link_point(cover->position.x, cover->position.y, cover->position.z, &nearest, &t, &q);
        if (!nearest)
            continue;
        // A link does not store its source, so it is reached through the opposite. Both ends are
        // read now because unlink_nodes below frees nearest.
        c_scene_path_node* a = nearest->opposite->target;
        c_scene_path_node* b = nearest->target;
        c_scene_path_node* cover_node = add_node(cover->position.x, cover->position.y, cover->position.z);
        cover_node->cover_type = cover->cover_type;
        // At t = 0.3 the link is replaced by two through a new node at q, and the cover node hangs
        // off that node. At t = 0.995 it joins b directly, and at t = 0.005 it joins a, which
        // avoids a tiny link beside an existing node.
        if (t > COVER_SPLIT_MIN && t < COVER_SPLIT_MAX) {
            c_scene_path_node* split = add_node(q.x, q.y, q.z);
            unlink_nodes(a, b);
            link_nodes(a, split);
            link_nodes(split, b);
            link_nodes(split, cover_node);
        } else {
            link_nodes(t >= 0.5f ? b : a, cover_node);
        }
    }
}

void c_scene_path::clear()
{
    // Pairs are not unlinked one by one, as both ends of each go in this call.
    nodes.delete_all();
    cover_points.delete_all();
}

void c_scene_path::draw_editor(mm_context* context) const
{
    for (uint32_t i = 0; i < nodes.count(); ++i) {
        const c_scene_path_node* node = nodes[i];
        mm_vec3 top = node->position + UP;
        context->draw_line(node->position, top, NODE_COLOUR);
        for (uint32_t j = 0; j < node->links.count(); ++j) {
            const c_scene_path_link* l = node->links[j];
            // Each link is drawn only to the middle, so the two halves of a pair can show
            // different surface colours.
            mm_vec3 middle = (node->position + l->target->position) * 0.5f + UP;
            uint32_t surface = uint32_t(l->surface);
            // The unsigned cast turns a negative surface into a huge value, so it falls back to
            // the first colour just as 6 and above do.
            uint32_t colour = surface < sizeof SURFACE_COLOURS / sizeof SURFACE_COLOURS[0] ? SURFACE_COLOURS[surface]
                                                                                          : SURFACE_COLOURS[0];
            context->draw_line(top, middle, colour);
        }
    }
    for (uint32_t i = 0; i < cover_points.count(); ++i) {
        const mm_vec3& p = cover_points[i]->position;
        context->draw_line(p, p + UP, COVER_POINT_COLOUR);
    }
}

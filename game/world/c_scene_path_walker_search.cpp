// The route search: a best-first search over the path network from the
// walker's position, bounded by a number of node expansions, that aims at
// the network point nearest the target and keeps the best point found so
// far when the bound is reached.
#include "game/world/c_scene_path_local.h"
#include "game/world/c_scene_path_search_record.h"
#include "game/world/c_scene_path_walker.h"
#include "engine/core/mm_heap.h"
#include "platform/system/mm_memory.h"

#include <cfloat>
#include <cmath>

namespace {

const uint32_t MAX_EXPANSIONS = 64;
// Squared distance under which the walker, or a point found, is at the target.
const float CLOSE_SQ = 0.1f;
// Stop fractions this close to a link end stop on the end node instead.
const float END_MIN = 0.01f;
const float END_MAX = 0.99f;
const float NO_COST = FLT_MAX;
// Open records whose links are loaded ahead of their expansion.
const uint32_t WAITING_PREFETCHED = 2;

// The search's records live in the nodes they belong to (search_slot); this
// list names every node reached, a first block on the stack and further
// blocks from the engine allocator when a search reaches many nodes. On
// destruction every node reached loses its record again.
class search_records {
public:
    search_records() : m_block(&m_first), m_used(0) { m_first.next = nullptr; }
    ~search_records()
    {
        for (block* b = &m_first; b; b = b->next) {
            uint32_t n = b == m_block ? m_used : BLOCK_NODES;
            for (uint32_t i = 0; i < n; ++i)
                b->nodes[i]->search_record = nullptr;
        }
        block* b = m_first.next;
        while (b) {
            block* next = b->next;
            mm_aligned_free(b);
            b = next;
        }
    }
    search_records(const search_records&) = delete;
    search_records& operator=(const search_records&) = delete;

    c_scene_path_search_record* make(c_scene_path_node* node, c_scene_path_link* via, float cost, float estimate,
                                     c_scene_path_search_record* parent)
    {
        if (m_used == BLOCK_NODES) {
            block* b = static_cast<block*>(mm_aligned_alloc(sizeof(block)));
            b->next = nullptr;
            m_block->next = b;
            m_block = b;
            m_used = 0;
        }
        m_block->nodes[m_used++] = node;
        // The node's link list and search table are read when it is
        // expanded; their lines follow the first, which holds the record.
        __builtin_prefetch(&node->links);
        __builtin_prefetch(&node->search_target);
        c_scene_path_search_record* record = &node->search_slot;
        record->closed = false;
        record->via = via;
        record->cost = cost;
        record->estimate = estimate;
        record->node = node;
        record->parent = parent;
        node->search_record = record;
        return record;
    }

private:
    static const uint32_t BLOCK_NODES = 256;
    struct block {
        c_scene_path_node* nodes[BLOCK_NODES];
        block* next;
    };

    block m_first;
    block* m_block;
    uint32_t m_used;
};

struct best_candidate {
    float distance_sq = FLT_MAX;
    c_scene_path_link* link = nullptr;
    float fraction = 0.0f;
};

float estimate(const c_scene_path_node* node, const mm_vec3& target)
{
    return fabsf(node->position.x - target.x) + 2.0f * fabsf(node->position.y - target.y);
}

// Whether entry i of node's search table is that of l, node's link i: only
// then do the entry's target and length stand for l's.
bool is_in_search_table(const c_scene_path_node* node, uint32_t i, const c_scene_path_link* l)
{
    return i < c_scene_path_node::SEARCH_LINKS && node->search_link[i] == l;
}

// Tries the nearest point of link l (from a to b, of the given length) as the
// best; returns its squared distance to the target. Inlined into the
// search's loop, where its call cost a tenth of the search.
__attribute__((always_inline)) inline float try_candidate(c_scene_path_link* l, float length,
                                                          const c_scene_path_node* a, const c_scene_path_node* b,
                                                          const mm_vec3& target, best_candidate* best,
                                                          mm_vec3* reached)
{
    float t = c_scene_path_link_fraction(target, a->position, b->position, length);
    mm_vec3 point = a->position + (b->position - a->position) * t;
    float d = c_scene_path_distance_sq(point, target);
    if (d < best->distance_sq) {
        best->distance_sq = d;
        best->link = l;
        best->fraction = t;
        *reached = point;
    }
    return d;
}

// Starts the loads of the nodes that node's links lead to, and of its link
// list, so that they overlap instead of following one another. The search
// table is taken as it stands (a stale entry only costs a wasted load); a
// link past it is loaded itself.
void prefetch_targets(const c_scene_path_node* node)
{
    const uint32_t count = node->links.count();
    const uint32_t in_table = count < c_scene_path_node::SEARCH_LINKS ? count : c_scene_path_node::SEARCH_LINKS;
    __builtin_prefetch(node->links.data());
    for (uint32_t i = 0; i < in_table; ++i)
        __builtin_prefetch(node->search_target[i]);
    for (uint32_t i = in_table; i < count; ++i)
        __builtin_prefetch(node->links[i]);
}

// The records next in line get their targets' loads started one expansion
// early: the best of them is usually the next node expanded.
void prefetch_waiting_targets(const mm_heap<c_scene_path_search_record>& open)
{
    const uint32_t ahead = open.count() < WAITING_PREFETCHED ? open.count() : WAITING_PREFETCHED;
    for (uint32_t k = 0; k < ahead; ++k)
        prefetch_targets(open[k]->node);
}

float record_cost(const c_scene_path_node* node)
{
    return node->search_record ? node->search_record->cost : NO_COST;
}

void append_chain(const c_scene_path_search_record* record, mm_array<c_scene_path_link*>* route)
{
    for (; record; record = record->parent)
        if (record->via)
            *route->add() = record->via;
}

} // namespace

bool c_scene_path_walker::find_route(const mm_vec3& target, mm_array<c_scene_path_link*>* route, float* stop_fraction,
                                     bool* turn, mm_vec3* reached) const
{
    route->clear();
    *turn = false;

    mm_vec3 at = node->position;
    if (link)
        at = node->position + (link->target->position - node->position) * fraction;
    if (c_scene_path_distance_sq(at, target) < CLOSE_SQ)
        return false;

    best_candidate best;
    search_records records;
    mm_heap<c_scene_path_search_record> open;

    if (link) {
        try_candidate(link, link->length, node, link->target, target, &best, reached);
        open.push(records.make(node, link->opposite, fraction * link->length, estimate(node, target), nullptr));
        c_scene_path_node* ahead = link->target;
        open.push(records.make(ahead, link, (1.0f - fraction) * link->length, estimate(ahead, target), nullptr));
    } else {
        open.push(records.make(node, nullptr, 0.0f, estimate(node, target), nullptr));
    }

    if (best.distance_sq >= CLOSE_SQ) {
        c_scene_path_search_record* current = open.pop();
        for (uint32_t expanded = 0; current && expanded < MAX_EXPANSIONS; ++expanded) {
            current->closed = true;
            c_scene_path_node* from = current->node;
            prefetch_targets(from);
            prefetch_waiting_targets(open);
            c_scene_path_link* const* links = from->links.data();
            for (uint32_t i = 0; i < from->links.count(); ++i) {
                c_scene_path_link* l = links[i];
                c_scene_path_node* to;
                float length;
                if (is_in_search_table(from, i, l)) {
                    to = from->search_target[i];
                    length = from->search_length[i];
                } else {
                    to = l->walkable() ? l->target : nullptr;
                    length = l->length;
                }
                // A way closed with no door on it leads nowhere.
                if (!to)
                    continue;
                c_scene_path_search_record* reached_record = to->search_record;
                if (reached_record && reached_record->closed)
                    continue;
                float cost = current->cost + length;
                if (!reached_record) {
                    open.push(records.make(to, l, cost, estimate(to, target), current));
                } else if (reached_record->cost > cost) {
                    reached_record->cost = cost;
                    reached_record->via = l;
                    reached_record->parent = current;
                    open.repair_node(reached_record);
                }
                if (try_candidate(l, length, from, to, target, &best, reached) < CLOSE_SQ)
                    break;
            }
            current = open.count() ? open.pop() : nullptr;
        }
    }

    if (!best.link)
        return false;

    c_scene_path_link* h = best.link;
    float t = best.fraction;
    // The walker's own link seen from its far end is the same segment: measure
    // it along the walker's link.
    if (link && h == link->opposite) {
        h = link;
        t = 1.0f - t;
    }
    if (link && h == link) {
        if (t >= fraction) {
            *stop_fraction = t;
        } else {
            *turn = true;
            *stop_fraction = 1.0f - t;
        }
        return true;
    }

    c_scene_path_node* source = h->opposite->target;
    c_scene_path_node* end = h->target;
    float through_end = (1.0f - t) * h->length + record_cost(end);
    float through_source = t * h->length + record_cost(source);
    if (through_end > through_source) {
        if (t < END_MIN) {
            *stop_fraction = 1.0f;
        } else {
            *route->add() = h;
            *stop_fraction = t;
        }
        append_chain(source->search_record, route);
    } else {
        if (t > END_MAX) {
            *stop_fraction = 1.0f;
        } else {
            *route->add() = h->opposite;
            *stop_fraction = 1.0f - t;
        }
        append_chain(end->search_record, route);
    }

    if (route->count()) {
        c_scene_path_link* first = (*route)[route->count() - 1];
        if (link) {
            if (first == link->opposite)
                *turn = true;
            route->resize(route->count() - 1);
        } else if (first->direction.x * (facing ? 1.0f : -1.0f) < 0.0f) {
            *turn = true;
        }
    }
    return true;
}

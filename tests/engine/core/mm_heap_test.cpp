/*
 * Tests a binary min-heap of node pointers ordered by cost plus estimate. The nodes belong to the
 * tests and must stay at a fixed address while they are queued. Because the ordering value lives
 * in the node, a test can lower it without the heap noticing; repair or repair_node then has to
 * run before the order can be relied on again. Several tests read the slots by index as well as
 * popping, since the exact place of nodes with equal totals is part of what is checked.
 */
#include "engine/core/mm_heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

// The shape of a path-search record as far as the heap sees it.
struct search_node {
    float cost;
    float estimate;
};

float total(const search_node* n)
{
    return n->cost + n->estimate;
}

// Compares each node with its parent at (i - 1) / 2, so slots 1 and 2 are checked against slot 0.
// The root has no parent, which is why the loop starts at 1. A failed ASSERT leaves this helper
// only, and the calling test goes on.
void expect_heap_order(const mm_heap<search_node>& heap)
{
    for (uint32_t i = 1; i < heap.count(); ++i)
        ASSERT_LE(total(heap[(i - 1) / 2]), total(heap[i])) << "node " << i;
}

// Empties the heap; each pop's total is at least the one before.
void expect_pops_in_order(mm_heap<search_node>& heap)
{
    // Totals in these tests are zero or more, so -1 lies below whatever is popped first.
    float previous = -1.0f;
    while (heap.count()) {
        float t = total(heap.pop());
        ASSERT_LE(previous, t);
        previous = t;
    }
}

} // namespace

TEST(mm_heap, a_node_sifted_between_equal_children_takes_the_right_place)
{
    // The totals are 1, 5, 5 and 9. Popping the root moves last to the top, where it has to sink
    // past two equal children; the right one moves up and left stays in slot 1.
    search_node root = {1, 0}, left = {2, 3}, right = {4, 1}, last = {9, 0};
    mm_heap<search_node> heap;
    heap.push(&root);
    heap.push(&left);
    heap.push(&right);
    heap.push(&last);
    EXPECT_EQ(&root, heap.pop());
    ASSERT_EQ(3u, heap.count());
    EXPECT_EQ(&right, heap[0]);
    EXPECT_EQ(&left, heap[1]);
    EXPECT_EQ(&last, heap[2]);
}

TEST(mm_heap, push_rises_only_past_strictly_greater_parents)
{
    // The totals are 2, 2 and 1. The equal node stays below first, while smaller lands in slot 2,
    // beats its parent and swaps with it, which puts first in slot 2.
    search_node first = {1, 1}, equal = {2, 0}, smaller = {0, 1};
    mm_heap<search_node> heap;
    heap.push(&first);
    heap.push(&equal);
    EXPECT_EQ(&first, heap[0]);
    heap.push(&smaller);
    EXPECT_EQ(&smaller, heap[0]);
    EXPECT_EQ(&first, heap[2]);
}

TEST(mm_heap, pops_come_out_in_total_order)
{
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // Held by unique_ptr so that the nodes keep their address while this vector grows; the
        // heap stores their pointers.
        std::vector<std::unique_ptr<search_node>> nodes;
        std::vector<float> reference;
        mm_heap<search_node> heap;
        for (int step = 0; step < 2000; ++step) {
            if (heap.count() && random() % 3 == 0) {
                std::sort(reference.begin(), reference.end());
                // Only totals are compared, because nodes with the same total may leave in either
                // order. The totals are multiples of 0.5 and exact as floats, so plain equality
                // works.
                EXPECT_EQ(reference.front(), total(heap.pop()));
                reference.erase(reference.begin());
            } else {
                nodes.push_back(std::make_unique<search_node>(
                    search_node{float(random() % 100), float(random() % 20) * 0.5f}));
                heap.push(nodes.back().get());
                reference.push_back(total(nodes.back().get()));
            }
            ASSERT_EQ(reference.size(), heap.count());
        }
        expect_heap_order(heap);
    }
}

// The path search lowers the cost of nodes already queued, then repairs the
// whole heap before popping again.
TEST(mm_heap, repair_restores_order_after_costs_were_lowered)
{
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // Sized up front and never resized, so the addresses pushed below stay valid.
        std::vector<search_node> nodes(300);
        mm_heap<search_node> heap;
        for (search_node& n : nodes) {
            n = {float(random() % 1000), float(random() % 50)};
            heap.push(&n);
        }
        for (int round = 0; round < 5; ++round) {
            for (int i = 0; i < 40; ++i) {
                search_node& n = nodes[random() % nodes.size()];
                // Clamping at zero keeps totals from going negative, which expect_pops_in_order
                // relies on. The same node may be picked more than once in a round.
                n.cost = std::max(0.0f, n.cost - float(random() % 800));
            }
            heap.repair();
            expect_heap_order(heap);
        }
        expect_pops_in_order(heap);
    }
}

// Lowering one queued node at a time, as the path search does: the short
// repair leaves every node exactly where the whole walk does.
TEST(mm_heap, repairing_one_lowered_node_matches_the_whole_repair)
{
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::vector<search_node> nodes(200);
        // Both heaps hold pointers to the same nodes, so one change of cost reaches both and only
        // the way of repairing differs.
        mm_heap<search_node> whole;
        mm_heap<search_node> single;
        for (search_node& n : nodes) {
            n = {float(random() % 100), float(random() % 10)};
            whole.push(&n);
            single.push(&n);
        }
        for (int i = 0; i < 300; ++i) {
            search_node& n = nodes[random() % nodes.size()];
            n.cost = std::max(0.0f, n.cost - float(random() % 60));
            bool queued = false;
            // A node popped in an earlier step can be picked again. The scan finds out whether it
            // is still queued, and repair_node has to report the same.
            for (uint32_t k = 0; k < whole.count(); ++k)
                queued = queued || whole[k] == &n;
            whole.repair();
            EXPECT_EQ(queued, single.repair_node(&n));
            ASSERT_EQ(whole.count(), single.count());
            for (uint32_t k = 0; k < whole.count(); ++k)
                ASSERT_EQ(whole[k], single[k]) << "step " << i << " slot " << k;
            // 300 steps make 100 pops, so about half of the 200 nodes are still queued at the end
            // and the heaps never run empty.
            if (i % 3 == 0) {
                ASSERT_EQ(whole.pop(), single.pop());
            }
        }
    }
    search_node outside = {0, 0};
    mm_heap<search_node> heap;
    EXPECT_FALSE(heap.repair_node(&outside));
}

TEST(mm_heap, repair_of_tiny_heaps)
{
    search_node a = {5, 0}, b = {3, 0};
    mm_heap<search_node> heap;
    heap.repair();
    heap.push(&a);
    heap.repair();
    heap.push(&b);
    // b had risen to the top with 3 against 5. Lowering a to 1 makes the lower node the smaller
    // one, so repair has to swap them.
    a.cost = 1;
    heap.repair();
    EXPECT_EQ(&a, heap[0]);
    EXPECT_EQ(&a, heap.pop());
    EXPECT_EQ(&b, heap.pop());
    EXPECT_EQ(0u, heap.count());
}

// Past the pointers kept inside the heap, the block moves and doubles: every
// queued node keeps its slot, so ties still leave in the same order.
TEST(mm_heap, growing_past_the_inline_block_keeps_every_slot)
{
    const uint32_t inline_nodes = mm_heap<search_node>::INLINE_NODES;
    std::vector<search_node> nodes(4 * inline_nodes + 1);
    for (uint32_t i = 0; i < nodes.size(); ++i)
        nodes[i] = {float(i % 7), float(i % 3)};
    mm_heap<search_node> heap;
    for (uint32_t i = 0; i < inline_nodes; ++i)
        heap.push(&nodes[i]);
    EXPECT_EQ(inline_nodes, heap.capacity());
    std::vector<search_node*> before;
    for (uint32_t k = 0; k < heap.count(); ++k)
        before.push_back(heap[k]);

    // A total of 100 is above the others, which reach 8 at most, so this node stays in the last
    // slot and the earlier slots can be compared one by one.
    search_node last = {100, 0};
    heap.push(&last);
    EXPECT_EQ(2 * inline_nodes, heap.capacity());
    ASSERT_EQ(inline_nodes + 1, heap.count());
    for (uint32_t k = 0; k < inline_nodes; ++k)
        ASSERT_EQ(before[k], heap[k]) << "slot " << k;
    EXPECT_EQ(&last, heap[inline_nodes]);

    for (uint32_t i = inline_nodes; i < nodes.size(); ++i)
        heap.push(&nodes[i]);
    // The heap now holds 4 * inline_nodes + 2 pointers, just past the third size, so the capacity
    // doubles once more to 8 times the inline size.
    EXPECT_EQ(8 * inline_nodes, heap.capacity());
    expect_heap_order(heap);
    expect_pops_in_order(heap);
    // Popping everything does not shrink the block.
    EXPECT_EQ(8 * inline_nodes, heap.capacity());
}

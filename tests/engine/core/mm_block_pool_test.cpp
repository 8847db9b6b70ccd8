/*
 * Checks a pool that cuts equal slots out of larger blocks, and the base class that lets new and
 * delete draw on it. The first two tests compare raw addresses with the live and block counters,
 * which pins down slot rounding, reuse order and the moment blocks are freed. The last one sends
 * records through new and delete, from the pool and from the heap, and reads the live count to
 * tell where each one went.
 */
#include "engine/core/mm_block_pool.h"
#include "engine/core/mm_pooled.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

struct pooled_record : public mm_pooled<pooled_record> {
    explicit pooled_record(int v = 0) : value(v)
    {
        // Lets a test make new fail after its slot was already taken.
        if (v < 0)
            throw std::runtime_error("negative");
    }
    int value;
    double weight = 0.0;
};

TEST(mm_block_pool, hands_out_slots_in_address_order_on_lines_and_reuses_the_last_released_first)
{
    mm_block_pool pool(60, 4); // rounded up to 64-byte slots
    EXPECT_EQ(64u, pool.slot_bytes());
    std::vector<unsigned char*> slots;
    for (int i = 0; i < 6; ++i)
        slots.push_back(static_cast<unsigned char*>(pool.allocate()));
    // Four slots fit in a block, so the sixth allocation sits in a second one.
    EXPECT_EQ(2u, pool.block_count());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(slots[0]) % 128);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(slots[0] + 64 * i, slots[i]) << i;
    EXPECT_EQ(slots[4] + 64, slots[5]);

    pool.release(slots[1]);
    pool.release(slots[4]);
    EXPECT_EQ(4u, pool.live_count());
    // Released slots come back last in, first out: slots[4] was released after slots[1], so it is
    // handed out first.
    EXPECT_EQ(slots[4], pool.allocate());
    EXPECT_EQ(slots[1], pool.allocate());
    // Fresh slots again once the free ones are used up; nothing moved.
    void* fresh = pool.allocate();
    EXPECT_EQ(slots[5] + 64, fresh);
    EXPECT_EQ(2u, pool.block_count());
    pool.release(fresh);
    for (unsigned char* slot : slots)
        pool.release(slot);
    EXPECT_EQ(0u, pool.block_count());
}

TEST(mm_block_pool, the_last_release_frees_every_block_and_the_next_slots_start_a_fresh_block)
{
    mm_block_pool pool(32, 8);
    std::vector<void*> slots;
    for (int i = 0; i < 20; ++i)
        slots.push_back(pool.allocate());
    // 20 slots at 8 per block fill two blocks and half of a third.
    EXPECT_EQ(3u, pool.block_count());
    for (void* slot : slots)
        pool.release(slot);
    EXPECT_EQ(0u, pool.block_count());
    EXPECT_EQ(0u, pool.live_count());
    unsigned char* first = static_cast<unsigned char*>(pool.allocate());
    unsigned char* second = static_cast<unsigned char*>(pool.allocate());
    EXPECT_EQ(1u, pool.block_count());
    // Neighbouring addresses show that the new block is cut from its start, not from slots
    // remembered from the freed blocks.
    EXPECT_EQ(first + 32, second);
    pool.release(first);
    pool.release(second);
}

TEST(mm_pooled, new_places_in_the_pool_or_on_the_heap_and_delete_gives_back_to_the_same)
{
    mm_block_pool pool(pooled_record::slot_bytes(), 16);
    pooled_record* in_pool = new (pool) pooled_record(1);
    pooled_record* next = new (pool) pooled_record(2);
    pooled_record* on_heap = new pooled_record(3);
    EXPECT_EQ(2u, pool.live_count());
    EXPECT_EQ(reinterpret_cast<unsigned char*>(in_pool) + pool.slot_bytes(), reinterpret_cast<unsigned char*>(next));
    EXPECT_EQ(3, on_heap->value);
    delete on_heap;
    // The heap record was never counted by the pool, so deleting it must leave the count at 2.
    EXPECT_EQ(2u, pool.live_count());
    delete in_pool;
    EXPECT_EQ(1u, pool.live_count());
    // The freed slot is the next one used.
    pooled_record* again = new (pool) pooled_record(4);
    EXPECT_EQ(static_cast<void*>(again), static_cast<void*>(in_pool));
    delete again;
    delete next;
    EXPECT_EQ(0u, pool.block_count());

    // A constructor that throws leaves nothing taken.
    EXPECT_THROW(new (pool) pooled_record(-1), std::runtime_error);
    // When a constructor throws, the language calls the operator delete that matches the placement
    // new, and that hands the slot back.
    EXPECT_EQ(0u, pool.live_count());
    pooled_record on_stack(5);
    EXPECT_EQ(5, on_stack.value);
}

} // namespace

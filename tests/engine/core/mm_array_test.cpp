/*
 * Checks how mm_array grows, shrinks, builds and destroys its elements, and that mm_swap exchanges
 * objects in place. Capacity moves in whole steps, 16 elements unless the template says otherwise,
 * so the counts used lie on or around a step. mm_tracked counts live objects, which reveals a
 * missed or doubled destruction; its counter is static, so each test using it resets it first.
 */
#include "engine/core/mm_array.h"
#include "engine/core/mm_string.h"
#include "engine/core/mm_swap.h"
#include "tests/engine/core/mm_tracked_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// One default is not zero (y is 1), so a slot that was merely zero-filled and not constructed
// would show.
struct plane_record {
    float d = 0.0f;
    float x = 0.0f;
    float y = 1.0f;
    float z = 0.0f;
};

// Has no default values, so a new element's content shows the array's zero fill.
struct plain_record {
    int a;
    float b;
    void* c;
};

// Looks at every byte, padding included, and so checks the raw storage, not just the members.
bool all_zero(const void* bytes, size_t size)
{
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < size; ++i) {
        if (p[i])
            return false;
    }
    return true;
}

} // namespace

TEST(mm_array, capacity_rounds_up_to_whole_steps)
{
    // 17 at a step of 16 needs two steps and gives 32, while 16 fits one exactly and 0 takes no
    // storage.
    struct {
        uint32_t n;
        uint32_t step;
        uint32_t capacity;
    } const cases[] = {
        {0, 16, 0}, {1, 16, 16}, {16, 16, 16}, {17, 16, 32}, {1, 4, 4}, {5, 4, 8},
        {256, 256, 256}, {257, 256, 512}, {33, 32, 64}, {1, 64, 64}, {65, 64, 128},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.capacity, mm_capacity_for(c.n, c.step)) << c.n << " step " << c.step;
}

TEST(mm_array, the_seventeenth_add_reallocates_to_thirty_two_zeroed_slots)
{
    mm_array<plain_record> records;
    for (int i = 0; i < 16; ++i)
        records.add()->a = i + 1;
    EXPECT_EQ(16u, records.capacity());
    // The sixteen slots are full, so this add has to reallocate.
    plain_record* added = records.add();
    EXPECT_EQ(32u, records.capacity());
    EXPECT_EQ(17u, records.count());
    EXPECT_TRUE(all_zero(added, sizeof(plain_record)));
    // These are the slots past count(): 17 in use and 15 spare make 32.
    EXPECT_TRUE(all_zero(records.data() + 17, 15 * sizeof(plain_record)));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i + 1, records[i].a);

    // Removing the last element also frees the block, without a call to clear.
    while (records.count())
        records.remove_at_swap(0);
    EXPECT_EQ(0u, records.capacity());
    EXPECT_EQ(nullptr, records.data());

    records.add();
    records.clear();
    // clear() has already freed the block, so this runs on an array without storage and must leave
    // it that way.
    records.set_capacity(0);
    EXPECT_EQ(nullptr, records.data());
    EXPECT_EQ(0u, records.capacity());
}

TEST(mm_array, new_elements_are_built_by_their_type)
{
    mm_array<plane_record> planes;
    const plane_record* plane = planes.add();
    EXPECT_EQ(1.0f, plane->y);
    // Builds 19 more elements after the first; index 19 is the last of them.
    planes.resize(20);
    EXPECT_EQ(32u, planes.capacity());
    EXPECT_EQ(1.0f, planes[19].y);

    mm_array<mm_string> names;
    // Forty strings outgrow 16 and then 32 slots, so they must keep their text through the moves
    // to larger blocks.
    for (int i = 0; i < 40; ++i)
        names.add()->assign(std::to_string(i).c_str());
    EXPECT_EQ(48u, names.capacity());
    for (int i = 0; i < 40; ++i)
        EXPECT_STREQ(std::to_string(i).c_str(), names[i].data());
    EXPECT_STREQ("", names.add()->data());
}

TEST(mm_array, remove_at_swap_destroys_the_removed_element_and_moves_the_last)
{
    mm_tracked::alive = 0;
    {
        mm_array<mm_tracked> items;
        for (int i = 0; i < 5; ++i)
            items.add()->value = i;
        EXPECT_EQ(5, mm_tracked::alive);
        // The values 0 1 2 3 4 become 0 4 2 3: the last fills the hole, so order is not kept.
        items.remove_at_swap(1);
        EXPECT_EQ(4, mm_tracked::alive);
        ASSERT_EQ(4u, items.count());
        EXPECT_EQ(4, items[1].value);
        // Index 3 is now the last element, so it is destroyed and nothing moves.
        items.remove_at_swap(3);
        EXPECT_EQ(3, mm_tracked::alive);
        EXPECT_EQ(0, items[0].value);
        EXPECT_EQ(4, items[1].value);
        EXPECT_EQ(2, items[2].value);
    }
    EXPECT_EQ(0, mm_tracked::alive);

    // Strings removed from the middle must give their buffer back (leak check).
    mm_array<mm_string> names;
    names.add()->assign("first");
    names.add()->assign("second");
    names.add()->assign("third");
    names.remove_at_swap(0);
    EXPECT_STREQ("third", names[0].data());
    EXPECT_STREQ("second", names[1].data());
}

TEST(mm_array, resize_and_clear_destroy_what_they_drop)
{
    mm_tracked::alive = 0;
    mm_array<mm_tracked> items;
    items.resize(40);
    EXPECT_EQ(40, mm_tracked::alive);
    EXPECT_EQ(48u, items.capacity());
    // Destroys 37 elements and gives storage back too, as 3 rounds up to 16.
    items.resize(3);
    EXPECT_EQ(3, mm_tracked::alive);
    EXPECT_EQ(16u, items.capacity());
    items.clear();
    EXPECT_EQ(0, mm_tracked::alive);
    EXPECT_EQ(0u, items.count());
    EXPECT_EQ(nullptr, items.data());
}

TEST(mm_array, a_step_of_four_without_zero_fill)
{
    // Each word is written before it is read, so nothing here depends on its first content. The
    // fifth add passes the step of four and gives 8.
    mm_array<uint32_t, 4, false> words;
    *words.add() = 1;
    EXPECT_EQ(4u, words.capacity());
    for (int i = 0; i < 4; ++i)
        *words.add() = 2;
    EXPECT_EQ(8u, words.capacity());
    EXPECT_EQ(0u, words[4] - 2);
}

TEST(mm_swap, exchanges_records_and_strings_in_place)
{
    plain_record a = {1, 2.0f, nullptr};
    plain_record b = {3, 4.0f, &a};
    mm_swap(a, b);
    EXPECT_EQ(3, a.a);
    // The pointer is exchanged as it stands, so `a` now holds its own address.
    EXPECT_EQ(&a, a.c);
    EXPECT_EQ(1, b.a);

    mm_string left("left side, long enough to need sixty-four bytes");
    mm_string right("right");
    // Kept to show that the buffers change hands and no text is copied: `right` ends up with this
    // very pointer and its capacity.
    const char* left_buffer = left.data();
    mm_swap(left, right);
    EXPECT_STREQ("right", left.data());
    EXPECT_EQ(left_buffer, right.data());
    EXPECT_EQ(64u, right.capacity());
    // Swapping a string with itself must neither lose nor free its buffer.
    mm_swap(left, left);
    EXPECT_STREQ("right", left.data());
}

/*
 * Tests an array that stores its elements in pages of sixteen, reached through a separate table of
 * page pointers. slot_capacity counts element places and page_capacity counts table entries, and
 * both shrink again as elements are removed. The tests also cover stable addresses, the two ways
 * of closing a gap, and which array type deletes what its elements point to.
 */
#include "engine/core/mm_paged_array.h"
#include "tests/engine/core/mm_tracked_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(mm_paged_array, grows_and_shrinks_one_page_of_sixteen_at_a_time)
{
    int values[40];
    mm_paged_array<int*> pointers;
    for (int i = 0; i < 16; ++i)
        pointers.add(&values[i]);
    EXPECT_EQ(16u, pointers.slot_capacity());
    // One page is in use, but the table of pages has room for 16.
    EXPECT_EQ(16u, pointers.page_capacity());
    pointers.add(&values[16]);
    EXPECT_EQ(32u, pointers.slot_capacity());
    pointers.remove_at(16);
    EXPECT_EQ(16u, pointers.slot_capacity());
    while (pointers.count())
        pointers.remove_at(pointers.count() - 1);
    EXPECT_EQ(0u, pointers.slot_capacity());
    EXPECT_EQ(0u, pointers.page_capacity());
}

TEST(mm_paged_array, the_page_table_grows_in_steps_of_sixteen_entries)
{
    mm_paged_array<uint16_t> values;
    for (uint32_t i = 0; i < 257; ++i)
        values.add(uint16_t(i * 3));
    // 257 elements need 17 pages, so there are 272 slots, and the 17th page pushes the table from
    // 16 to 32 entries.
    EXPECT_EQ(272u, values.slot_capacity());
    EXPECT_EQ(32u, values.page_capacity());
    for (uint32_t i = 0; i < 257; ++i)
        ASSERT_EQ(uint16_t(i * 3), values[i]);
    values.remove_at(0);
    EXPECT_EQ(256u, values.slot_capacity());
    EXPECT_EQ(16u, values.page_capacity());
    // Removing index 0 moves the other 256 values down by one, across every page, so the value 1 *
    // 3 is now in front.
    EXPECT_EQ(3, values[0]);
}

TEST(mm_paged_array, elements_keep_their_address_while_the_array_grows)
{
    mm_paged_array<unsigned char> typed;
    typed.add('a');
    const unsigned char* first = &typed[0];
    for (int i = 0; i < 1000; ++i)
        typed.add('b');
    // More elements add pages and enlarge the table, but an existing page is not moved, so the
    // pointer stays valid.
    EXPECT_EQ(first, &typed[0]);
    EXPECT_EQ('a', *first);
}

TEST(mm_paged_array, remove_at_keeps_order_across_pages)
{
    mm_paged_array<int> values;
    for (int i = 0; i < 40; ++i)
        values.add(i);
    values.remove_at(3);
    // After the first removal index 14 holds the value 15, which is why 15 is left out of the
    // expected list.
    values.remove_at(14);
    ASSERT_EQ(38u, values.count());
    std::vector<int> expected;
    for (int i = 0; i < 40; ++i) {
        if (i != 3 && i != 15)
            expected.push_back(i);
    }
    for (uint32_t i = 0; i < values.count(); ++i)
        EXPECT_EQ(expected[i], values[i]);
}

TEST(mm_paged_array, delete_operations_delete_what_the_elements_point_to)
{
    mm_tracked::alive = 0;
    mm_tracked_derived::alive_derived = 0;
    mm_paged_array<mm_tracked*> objects;
    for (int i = 0; i < 20; ++i)
        objects.add(new mm_tracked_derived(i));
    objects.add(nullptr);

    objects.delete_at(2);
    EXPECT_EQ(19, mm_tracked_derived::alive_derived);
    // delete_at keeps the order, so the object with value 3 moves down into the gap.
    EXPECT_EQ(3, objects[2]->value);

    objects.delete_at_swap(0);
    EXPECT_EQ(18, mm_tracked::alive);
    // delete_at_swap fills the gap with the last element, here the null pointer, instead of
    // shifting the rest.
    EXPECT_EQ(nullptr, objects[0]);
    EXPECT_EQ(19u, objects.count());
    EXPECT_EQ(32u, objects.slot_capacity());
    // Index 18 is now the last element itself, so it is deleted and nothing has to take its place.
    objects.delete_at_swap(18);
    EXPECT_EQ(17, mm_tracked::alive);
    EXPECT_EQ(18u, objects.count());

    objects.delete_all();
    EXPECT_EQ(0, mm_tracked::alive);
    EXPECT_EQ(0, mm_tracked_derived::alive_derived);
    EXPECT_EQ(0u, objects.count());
    EXPECT_EQ(0u, objects.page_capacity());
}

TEST(mm_paged_array, only_the_owning_array_deletes_on_destruction)
{
    mm_tracked::alive = 0;
    mm_tracked kept(1);
    {
        mm_paged_array<mm_tracked*> borrowed;
        borrowed.add(&kept);
    }
    EXPECT_EQ(1, mm_tracked::alive);
    {
        mm_owning_paged_array<mm_tracked> owned;
        for (int i = 0; i < 33; ++i)
            owned.add(new mm_tracked_derived(i));
        owned.add(nullptr);
        // 33 new objects plus kept. With the null there are 34 elements on three pages, so the
        // destructor has to cover a partly filled last page.
        EXPECT_EQ(34, mm_tracked::alive);
    }
    EXPECT_EQ(1, mm_tracked::alive);
    EXPECT_EQ(0, mm_tracked_derived::alive_derived);
}

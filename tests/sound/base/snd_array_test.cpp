/*
 * Pins down how snd::array grows, copies, erases, sorts and searches. Plain ints serve where only
 * values or capacities matter, and stringc elements where moving an element has to carry its text
 * along. Capacities are compared as exact numbers, so a change of growth policy shows up here.
 */
#include "sound/base/snd_array.h"
#include "sound/base/snd_string.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using snd::array;
using snd::stringc;

TEST(snd_array, capacity_grows_to_twice_plus_one)
{
    array<int> a;
    // A full block grows to twice its size plus one: 1, 3, 7, 15. Entry i is the capacity after i
    // + 1 appends, so the append that makes 4 elements moves it from 3 to 7.
    const int expected[] = {1, 3, 3, 7, 7, 7, 7, 15};
    for (int i = 0; i < 8; ++i) {
        a.push_back(i);
        EXPECT_EQ(expected[i], a.getAllocated()) << "after " << i + 1 << " appends";
    }
    EXPECT_EQ(8, a.size());
}

TEST(snd_array, push_back_of_its_own_element_survives_the_move)
{
    array<stringc> a;
    a.push_back(stringc("first"));
    for (int i = 0; i < 20; ++i)
        a.push_back(a[0]);
    ASSERT_EQ(21, a.size());
    for (int i = 0; i < a.size(); ++i)
        EXPECT_STREQ("first", a[i].c_str());
}

TEST(snd_array, erase_moves_later_elements_down)
{
    array<stringc> a;
    for (const char* name : {"a", "b", "c", "d"})
        a.push_back(stringc(name));
    a.erase(1);
    ASSERT_EQ(3, a.size());
    EXPECT_STREQ("a", a[0].c_str());
    EXPECT_STREQ("c", a[1].c_str());
    EXPECT_STREQ("d", a[2].c_str());
    // Index 2 is now the last element, so nothing has to move down.
    a.erase(2);
    ASSERT_EQ(2, a.size());
    EXPECT_STREQ("c", a[1].c_str());
}

TEST(snd_array, clear_and_reallocate_release_and_keep_elements)
{
    array<stringc> a;
    for (const char* name : {"x", "y", "z"})
        a.push_back(stringc(name));
    // Shrinking below the element count cuts the tail: "z" is dropped, "x" and "y" stay.
    a.reallocate(2);
    ASSERT_EQ(2, a.size());
    EXPECT_EQ(2, a.getAllocated());
    EXPECT_STREQ("y", a[1].c_str());
    // Clearing gives up the block as well as the elements, and the next append must start again
    // from capacity 0.
    a.clear();
    EXPECT_EQ(0, a.size());
    EXPECT_EQ(0, a.getAllocated());
    a.push_back(stringc("again"));
    EXPECT_STREQ("again", a[0].c_str());
}

TEST(snd_array, sort_orders_any_input)
{
    const std::vector<std::vector<int>> inputs = {
        {}, {1}, {2, 1}, {5, 4, 3, 2, 1}, {1, 2, 3, 4, 5}, {3, 1, 3, 2, 1, 3}, {9, -1, 7, 0, 7, 8, 2, 6, 5, 4, 3, 10, -5},
    };
    for (const std::vector<int>& input : inputs) {
        array<int> a;
        for (int v : input)
            a.push_back(v);
        a.sort();
        std::vector<int> expected = input;
        std::sort(expected.begin(), expected.end());
        for (int i = 0; i < a.size(); ++i)
            EXPECT_EQ(expected[size_t(i)], a[i]);
    }
}

TEST(snd_array, binary_search_sorts_first_and_finds_every_element)
{
    array<int> empty;
    EXPECT_EQ(-1, empty.binary_search(3));

    array<stringc> names;
    for (const char* name : {"data/rom/door.wav", "\xC3ngel.ogg", "alarm.wav", "music.xm", "zz"})
        names.push_back(stringc(name));
    // The search sorts the array in place, which the index checks below rely on. As a signed byte
    // 0xC3 is -61, so this name comes before the ASCII ones.
    EXPECT_EQ(0, names.binary_search(stringc("\xC3ngel.ogg")));
    EXPECT_STREQ("alarm.wav", names[1].c_str());
    EXPECT_STREQ("zz", names[4].c_str());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(i, names.binary_search(names[i]));
    // The three misses fall between two elements, before the first and after the last.
    EXPECT_EQ(-1, names.binary_search(stringc("missing")));
    EXPECT_EQ(-1, names.binary_search(stringc("")));
    EXPECT_EQ(-1, names.binary_search(stringc("zzz")));

    array<int> numbers;
    for (int v = 20; v > 0; v -= 2)
        numbers.push_back(v);
    // Sorted, the numbers are 2 to 20, so an even v sits at v / 2 - 1: 2 at 0, 20 at 9. Odd
    // values, including 1 and 21 beyond both ends, give -1.
    for (int v = 1; v <= 21; ++v)
        EXPECT_EQ(v % 2 == 0 ? v / 2 - 1 : -1, numbers.binary_search(v)) << v;
}

/*
 * Checks a key-sorted array of key and value entries that accepts repeated keys. The first test
 * probes nearest-key lookup from both sides, the second fixes the order among equal keys, and the
 * third compares 600 random inserts with std::stable_sort over the same pairs. In the last two,
 * the value is the insertion number, which tells entries with the same key apart.
 */
#include "engine/core/mm_sorted_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

TEST(mm_sorted_array, floor_and_ceiling_pick_the_nearest_key_on_their_side)
{
    mm_sorted_array<uint16_t, int> keys;
    keys.insert(8, 80);
    keys.insert(2, 20);
    keys.insert(4, 40);
    // With keys 2, 4 and 8, a probe of 5 has floor 4 (value 40) and ceiling 8 (value 80), while a
    // probe equal to a key finds it from both sides. No stored value is 0, so 0 can stand for
    // none.
    struct {
        uint16_t k;
        int floor;  // 0: none
        int ceiling;
    } const cases[] = {
        {5, 40, 80}, {1, 0, 20}, {9, 80, 0}, {4, 40, 40}, {2, 20, 20}, {8, 80, 80}, {0, 0, 20}, {65535, 80, 0},
    };
    for (const auto& c : cases) {
        const auto* floor = keys.find_floor(c.k);
        const auto* ceiling = keys.find_ceiling(c.k);
        EXPECT_EQ(c.floor, floor ? floor->value : 0) << "floor " << c.k;
        EXPECT_EQ(c.ceiling, ceiling ? ceiling->value : 0) << "ceiling " << c.k;
    }

    mm_sorted_array<uint16_t, int> empty;
    EXPECT_EQ(nullptr, empty.find_floor(5));
    EXPECT_EQ(nullptr, empty.find_ceiling(5));
}

TEST(mm_sorted_array, equal_keys_keep_insertion_order)
{
    mm_sorted_array<float, int> draw_list;
    draw_list.insert(1.5f, 1);
    draw_list.insert(0.5f, 2);
    draw_list.insert(1.5f, 3);
    draw_list.insert(-2.0f, 4);
    draw_list.insert(1.5f, 5);
    const int expected[] = {4, 2, 1, 3, 5};
    ASSERT_EQ(5u, draw_list.count());
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i], draw_list[i].value);

    mm_sorted_array<uint16_t, int> frames;
    frames.insert(3, 1);
    frames.insert(3, 2);
    EXPECT_EQ(1, frames.find_ceiling(3)->value) << "the first of equal keys";
    EXPECT_EQ(2, frames.find_floor(3)->value) << "the last of equal keys";
}

TEST(mm_sorted_array, agrees_with_a_stable_sort)
{
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        mm_sorted_array<uint32_t, int> glyphs;
        std::vector<std::pair<uint32_t, int>> reference;
        for (int i = 0; i < 600; ++i) {
            // 600 draws over 200 possible keys must repeat some, so the order of ties is put to
            // the test.
            uint32_t key = random() % 200;
            glyphs.insert(key, i);
            reference.emplace_back(key, i);
        }
        std::stable_sort(reference.begin(), reference.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        ASSERT_EQ(reference.size(), glyphs.count());
        for (uint32_t i = 0; i < glyphs.count(); ++i) {
            ASSERT_EQ(reference[i].first, glyphs[i].key);
            ASSERT_EQ(reference[i].second, glyphs[i].value);
        }
        // Keys 200 to 204 are never inserted, so the absent branch runs for each seed.
        for (uint32_t key = 0; key < 205; ++key) {
            // 9999 is above every valid index and shows that a miss leaves the output untouched.
            // On a hit only the key is compared, so any entry of an equal run is accepted.
            uint32_t index = 9999;
            bool present = std::any_of(reference.begin(), reference.end(), [&](const auto& r) { return r.first == key; });
            ASSERT_EQ(present, glyphs.find(key, &index)) << key;
            if (present)
                EXPECT_EQ(key, glyphs[index].key);
            else
                EXPECT_EQ(9999u, index);
        }
        glyphs.clear();
        EXPECT_EQ(0u, glyphs.count());
    }
}

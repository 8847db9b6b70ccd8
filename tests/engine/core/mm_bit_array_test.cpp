/*
 * Checks searching, sizing and word storage in mm_bit_array, and block handling in mm_byte_buffer.
 * Bits sit in 32-bit words whose storage moves four words at a time, so the positions and counts
 * tested gather around multiples of 32 and 128. find reports whether a bit of the wanted value
 * lies at or after a start and writes its index; after a miss, the tests ask only that the index
 * is not below the bit count.
 */
#include "engine/core/mm_bit_array.h"
#include "engine/core/mm_byte_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

namespace {

// An array of bit_count bits, all set to fill, with the listed bits flipped.
void fill_bits(mm_bit_array& bits, uint32_t bit_count, bool fill, std::initializer_list<uint32_t> flipped)
{
    // Each bit is then written singly, so the pattern does not depend on what a resize leaves in
    // the words.
    bits.set_bit_count(bit_count);
    for (uint32_t i = 0; i < bit_count; ++i) {
        if (fill)
            bits.set(i);
        else
            bits.clear(i);
    }
    for (uint32_t i : flipped) {
        if (fill)
            bits.clear(i);
        else
            bits.set(i);
    }
}

} // namespace

TEST(mm_bit_array, find_crosses_word_boundaries)
{
    // In the row with {3, 40} and start 4, the zero at 3 lies before the start, so the search must
    // leave word 0 and stop at 40, which is bit 8 of word 1.
    struct {
        const char* name;
        uint32_t bit_count;
        bool fill;
        std::initializer_list<uint32_t> flipped;
        bool value;
        uint32_t start;
        bool found;
        // Compared only when a match is expected; a miss accepts any index from bit_count up.
        uint32_t index;
    } const cases[] = {
        {"first zero after a full word", 64, true, {35}, false, 0, true, 35},
        {"zero at the very start", 64, true, {0}, false, 0, true, 0},
        {"last bit of a word", 64, true, {31}, false, 0, true, 31},
        {"first bit of the next word", 64, true, {32}, false, 0, true, 32},
        {"start in the middle of a word", 64, true, {3, 40}, false, 4, true, 40},
        {"start on the match", 64, true, {3}, false, 3, true, 3},
        {"no zero at all", 64, true, {}, false, 0, false, 64},
        {"no one in zero words", 96, false, {}, true, 0, false, 96},
        {"one in the third word", 96, false, {70}, true, 0, true, 70},
        {"one before start is passed", 96, false, {5, 64}, true, 6, true, 64},
        {"start past the count", 64, true, {10}, false, 70, false, 64},
        {"last bit of an odd count", 40, true, {39}, false, 0, true, 39},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mm_bit_array bits;
        fill_bits(bits, c.bit_count, c.fill, c.flipped);
        // Larger than every count in the table, so a miss passes whether find leaves the index
        // alone or writes an end position.
        uint32_t index = 12345;
        EXPECT_EQ(c.found, bits.find(&index, c.value, c.start));
        if (c.found)
            EXPECT_EQ(c.index, index);
        else
            EXPECT_GE(index, c.bit_count);
    }
}

// Bits of the last word at and above bit_count are not part of the array,
// whatever the word holds.
TEST(mm_bit_array, find_stops_at_bit_count)
{
    mm_bit_array bits;
    // All twenty counted bits are one. Zeros in the words after the first lie past the count and
    // must not be reported.
    bits.assign(0xFFFFFFFFu);
    uint32_t index = 0;
    EXPECT_FALSE(bits.find(&index, false, 0));
    EXPECT_GE(index, 20u);

    // Here bits 0 to 19 are clear and 20 to 31 set, so the only ones are outside the array.
    bits.assign(0xFFF00000u);
    EXPECT_FALSE(bits.find(&index, true, 0));
}

TEST(mm_bit_array, assign_holds_twenty_coin_flags_in_four_words)
{
    mm_bit_array bits;
    // 0x5 is binary 101: bits 0 and 2 are set, bit 1 is clear.
    bits.assign(0x5u);
    EXPECT_EQ(20u, bits.bit_count());
    EXPECT_EQ(4u, bits.word_capacity());
    EXPECT_EQ(0x5u, bits.words()[0]);
    for (uint32_t i = 1; i < 4; ++i)
        EXPECT_EQ(0u, bits.words()[i]);
    EXPECT_TRUE(bits.get(0));
    EXPECT_FALSE(bits.get(1));
    EXPECT_TRUE(bits.get(2));

    mm_bit_array wide;
    // 300 bits need ten words, stored as twelve; assign must go back to four words and twenty
    // bits.
    wide.set_bit_count(300);
    wide.assign(0x1u);
    EXPECT_EQ(4u, wide.word_capacity());
    EXPECT_EQ(20u, wide.bit_count());
}

TEST(mm_bit_array, word_storage_moves_in_steps_of_four_and_grown_bits_start_clear)
{
    // 129 bits need five words, rounded up to 8, and 257 need nine, rounded up to 12. The last two
    // rows shrink, and a count of 0 frees the storage.
    struct {
        uint32_t bits;
        uint32_t words;
    } const steps[] = {{1, 4}, {128, 4}, {129, 8}, {256, 8}, {257, 12}, {16, 4}, {0, 0}};
    mm_bit_array bits;
    for (const auto& step : steps) {
        bits.set_bit_count(step.bits);
        EXPECT_EQ(step.words, bits.word_capacity()) << step.bits;
        EXPECT_EQ(step.bits, bits.bit_count());
    }
    EXPECT_EQ(nullptr, bits.words());

    // Marks left above the count by a shrink must not come back.
    bits.set_bit_count(64);
    for (uint32_t i = 0; i < 64; ++i)
        bits.set(i);
    // 16 and 64 bits both take four words, so the capacity stays the same and old marks do not
    // vanish with a smaller block; bits 16 to 63 have to be cleared.
    bits.set_bit_count(16);
    bits.set_bit_count(64);
    uint32_t index = 0;
    ASSERT_TRUE(bits.find(&index, false, 0));
    // Finding the first zero at 16 also shows that bits 0 to 15 survived both resizes.
    EXPECT_EQ(16u, index);
    EXPECT_FALSE(bits.find(&index, true, 16));
}

TEST(mm_byte_buffer, allocate_replaces_the_block_and_zero_empties_it)
{
    mm_byte_buffer buffer;
    EXPECT_EQ(nullptr, buffer.data());
    EXPECT_EQ(0u, buffer.size());
    buffer.allocate(100);
    ASSERT_NE(nullptr, buffer.data());
    EXPECT_EQ(100u, buffer.size());
    // The block must start on a 16-byte boundary.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(buffer.data()) % 16);
    // Writing the last byte lets a memory checker notice a block shorter than its reported size.
    buffer.data()[99] = 7;
    // The caller does not free the old block first; pointers taken from data() before this call
    // must not be used after it.
    buffer.allocate(3000);
    EXPECT_EQ(3000u, buffer.size());
    buffer.data()[2999] = 1;
    buffer.allocate(0);
    EXPECT_EQ(nullptr, buffer.data());
    EXPECT_EQ(0u, buffer.size());
}

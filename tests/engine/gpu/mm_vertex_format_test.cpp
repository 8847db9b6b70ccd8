/*
 * Checks how a vertex format mask turns into a byte layout: bit i switches attribute i on, present
 * attributes are packed in bit order without gaps, and the stride is the sum of their sizes. One
 * test compares fixed tables, the other derives the layout for the masks from 0 up to MASK_LIMIT.
 */
#include "engine/gpu/mm_vertex_format.h"

#include <gtest/gtest.h>

namespace {

struct format_case {
    uint32_t mask;
    uint32_t stride;
    // An absent attribute gets the offset where the next present one starts: mask 5 has bits 0 and
    // 2, so attributes 1 and 2 both sit at 12 and the rest at the stride, 12 + 8 = 20.
    uint32_t offsets[mm_vertex_format::ATTRIBUTE_COUNT];
};

// The formats the program draws with.
const format_case known_formats[] = {
    {0, 0, {0, 0, 0, 0, 0, 0, 0}},
    {1, 12, {0, 12, 12, 12, 12, 12, 12}},
    {5, 20, {0, 12, 12, 20, 20, 20, 20}},
    {7, 24, {0, 12, 16, 24, 24, 24, 24}},
    {117, 56, {0, 12, 12, 20, 20, 32, 44}},
    {127, 68, {0, 12, 16, 24, 32, 44, 56}},
};

uint32_t bit(uint32_t mask, uint32_t i)
{
    return (mask >> i) & 1;
}

} // namespace

TEST(mm_vertex_format, known_masks_give_their_stride_and_offsets)
{
    for (const format_case& c : known_formats) {
        SCOPED_TRACE(c.mask);
        mm_vertex_format format(c.mask);
        EXPECT_EQ(c.mask, format.mask());
        EXPECT_EQ(c.stride, format.stride());
        for (uint32_t i = 0; i < mm_vertex_format::ATTRIBUTE_COUNT; ++i) {
            EXPECT_EQ(c.offsets[i], format.offset(i)) << "attribute " << i;
            EXPECT_EQ(c.offsets[i], format.attribute_offset((1u << i) - 1)) << "attribute " << i;
        }
    }
}

TEST(mm_vertex_format, every_one_of_the_128_masks_packs_its_attributes_in_bit_order)
{
    mm_vertex_format format;
    EXPECT_EQ(0u, format.stride());
    for (uint32_t mask = 0; mask < mm_vertex_format::MASK_LIMIT; ++mask) {
        SCOPED_TRACE(mask);
        format.set(mask);
        uint32_t stride = 12 * (bit(mask, 0) + bit(mask, 4) + bit(mask, 5) + bit(mask, 6)) + 4 * bit(mask, 1) +
                          8 * bit(mask, 2) + 8 * bit(mask, 3);
        EXPECT_EQ(stride, format.stride());
        for (uint32_t i = 0; i < mm_vertex_format::ATTRIBUTE_COUNT; ++i) {
            // The last attribute has no successor, so its end is the stride.
            uint32_t end = i + 1 < mm_vertex_format::ATTRIBUTE_COUNT ? format.offset(i + 1) : format.stride();
            uint32_t size = bit(mask, i) ? mm_vertex_format::attribute_size(i) : 0;
            EXPECT_EQ(end, format.offset(i) + size) << "attribute " << i;
        }
    }
}

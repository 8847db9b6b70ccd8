/*
 * Computes every attribute offset once, when the mask is set, so that later queries are plain
 * table reads.
 */
#include "engine/gpu/mm_vertex_format.h"

#include <cassert>

static const uint32_t g_attribute_sizes[] = {12, 4, 8, 8, 12, 12, 12};
static_assert(sizeof g_attribute_sizes / sizeof g_attribute_sizes[0] == mm_vertex_format::ATTRIBUTE_COUNT,
              "one size per vertex attribute bit");

void mm_vertex_format::set(uint32_t mask)
{
    assert(mask < MASK_LIMIT && "mm_vertex_format: mask has bits above the seven attributes");
    m_mask = mask;
    uint32_t at = 0;
    // The offset is stored before the size is added, so absent attributes get one too: mask 5
    // gives offsets 0, 12, 12, 20 and stride 20.
    for (uint32_t i = 0; i < ATTRIBUTE_COUNT; ++i) {
        m_offset[i] = at;
        if (mask & (1u << i))
            at += g_attribute_sizes[i];
    }
    m_stride = at;
}

uint32_t mm_vertex_format::offset(uint32_t attribute) const
{
    assert(attribute < ATTRIBUTE_COUNT && "mm_vertex_format: attribute index is 0..6");
    return m_offset[attribute];
}

uint32_t mm_vertex_format::attribute_offset(uint32_t lower_mask) const
{
    assert(lower_mask < MASK_LIMIT / 2 && !(lower_mask & (lower_mask + 1)) &&
           "mm_vertex_format: attribute_offset takes the bits below one attribute (0, 1, 3, .. 63)");
    // The bits below attribute i number exactly i, so the popcount is its index: NORMAL - 1 is 15,
    // which has four bits and reads m_offset[4].
    return m_offset[__builtin_popcount(lower_mask)];
}

uint32_t mm_vertex_format::attribute_size(uint32_t attribute)
{
    assert(attribute < ATTRIBUTE_COUNT && "mm_vertex_format: attribute index is 0..6");
    return g_attribute_sizes[attribute];
}

/*
 * Checks that a render buffer sizes its vertex and index blocks in CPU memory at construction and
 * again in set_format. No GL call is needed, as the GL names stay 0 until a load.
 */
#include "engine/gpu/mm_render_buffer.h"

#include <gtest/gtest.h>

TEST(mm_render_buffer, construction_sizes_both_blocks_without_gl)
{
    // Vertex bytes are count times stride: format 7 has 24 bytes a vertex, so 4 make 96, and
    // format 117 has 56, so 3 make 168. Indices take 2 bytes each.
    struct Case {
        uint32_t mask, vertex_count, index_count;
        uint64_t vertex_bytes, index_bytes;
        const char* description;
    } cases[] = {
        {0, 0, 0, 0, 0, "render buffer v:0 i:0"},
        {7, 4, 6, 96, 12, "render buffer v:4 i:6"},
        {117, 3, 0, 168, 0, "render buffer v:3 i:0"},
        {1, 0, 36, 0, 72, "render buffer v:0 i:36"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        mm_render_buffer buffer(c.mask, c.vertex_count, c.index_count);
        EXPECT_EQ(c.mask, buffer.vertices.format().mask());
        EXPECT_EQ(c.vertex_bytes, buffer.vertices.byte_size());
        // An empty block has a null data pointer, and a block with bytes has a real one.
        EXPECT_EQ(c.vertex_bytes != 0, buffer.vertices.data() != nullptr);
        EXPECT_EQ(2u, buffer.indices.index_size());
        EXPECT_EQ(c.index_bytes, buffer.indices.byte_size());
        EXPECT_EQ(c.index_bytes != 0, buffer.indices.data() != nullptr);
        EXPECT_STREQ(c.description, buffer.describe().data());
        EXPECT_EQ(0u, buffer.vertex_buffer.buffer);
        EXPECT_EQ(0u, buffer.index_buffer.buffer);
    }
}

TEST(mm_render_buffer, set_format_replaces_both_blocks)
{
    mm_render_buffer buffer(7, 4, 6);
    // Two vertices of 56 bytes give 112, and zero indices must drop the old block instead of
    // keeping its six entries.
    buffer.set_format(117, 2, 0);
    EXPECT_EQ(117u, buffer.vertices.format().mask());
    EXPECT_EQ(2u, buffer.vertices.count());
    EXPECT_EQ(112u, buffer.vertices.byte_size());
    EXPECT_EQ(0u, buffer.indices.count());
    EXPECT_EQ(nullptr, buffer.indices.data());
    EXPECT_STREQ("render buffer v:2 i:0", buffer.describe().data());
}

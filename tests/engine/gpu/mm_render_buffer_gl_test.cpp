/*
 * Compares the vertex and index bytes a render buffer keeps in CPU memory with what GL holds after
 * load, update and unload. The helpers fill the CPU blocks with a pattern, read a GL store back
 * and compare both the recorded sizes and the bytes. Changes to the CPU blocks reach GL only when
 * load or update is called, so each check follows one of them.
 */
#include "tests/engine/gpu/mm_gpu_fixture.h"
#include "engine/gpu/mm_render_buffer.h"

#include <cstring>
#include <string>

namespace {

using mm_render_buffer_gl_test = mm_gpu_test;

// The store of GL buffer name on target: its size and its bytes.
std::string buffer_bytes(GLenum target, GLuint name)
{
    glBindBuffer(target, name);
    GLint size = -1;
    // size stays -1 if the query fails, and both that and an empty store come back as an empty
    // string.
    glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    std::string bytes(size > 0 ? size_t(size) : 0, '\0');
    if (size > 0)
        glGetBufferSubData(target, 0, size, &bytes[0]);
    glBindBuffer(target, 0);
    return bytes;
}

std::string bytes_of(const void* data, uint64_t size)
{
    return size ? std::string(static_cast<const char*>(data), size_t(size)) : std::string();
}

// Vertex bytes count up from seed and wrap at 256; indices start at seed * 100, so seed 9 gives
// 900, 901 and so on. A different seed makes stale contents visible.
void fill(mm_render_buffer& buffer, unsigned char seed)
{
    for (uint64_t i = 0; i < buffer.vertices.byte_size(); ++i)
        buffer.vertices.data()[i] = static_cast<unsigned char>(seed + i);
    for (uint32_t i = 0; i < buffer.indices.count(); ++i)
        buffer.indices.data()[i] = static_cast<uint16_t>(seed * 100 + i);
}

void expect_mirrored(const mm_render_buffer& buffer)
{
    EXPECT_EQ(buffer.vertices.byte_size(), buffer.vertex_buffer.size);
    EXPECT_EQ(buffer.indices.byte_size(), buffer.index_buffer.size);
    EXPECT_EQ(bytes_of(buffer.vertices.data(), buffer.vertices.byte_size()),
              buffer_bytes(GL_ARRAY_BUFFER, buffer.vertex_buffer.buffer));
    EXPECT_EQ(bytes_of(buffer.indices.data(), buffer.indices.byte_size()),
              buffer_bytes(GL_ELEMENT_ARRAY_BUFFER, buffer.index_buffer.buffer));
}

// Starts from -1, so a failed query is not mistaken for 0, which means nothing is bound.
GLint bound(GLenum binding)
{
    GLint name = -1;
    glGetIntegerv(binding, &name);
    return name;
}

} // namespace

TEST_F(mm_render_buffer_gl_test, load_update_and_unload_keep_the_gpu_copy_in_step)
{
    mm_render_buffer buffer(7, 4, 6);
    fill(buffer, 1);
    buffer.load(content.files);
    ASSERT_NE(0u, buffer.vertex_buffer.buffer);
    ASSERT_NE(0u, buffer.index_buffer.buffer);
    EXPECT_EQ(GLenum(GL_ARRAY_BUFFER), buffer.vertex_buffer.target);
    EXPECT_EQ(GLenum(GL_ELEMENT_ARRAY_BUFFER), buffer.index_buffer.target);
    EXPECT_EQ(0, bound(GL_ARRAY_BUFFER_BINDING));
    expect_mirrored(buffer);

    // Same counts: the contents are replaced in the same store.
    GLuint names[2] = {buffer.vertex_buffer.buffer, buffer.index_buffer.buffer};
    fill(buffer, 9);
    buffer.update();
    expect_mirrored(buffer);
    EXPECT_EQ(names[0], buffer.vertex_buffer.buffer);

    // New counts: the stores take the new sizes, larger and smaller.
    struct Case {
        uint32_t mask, vertex_count, index_count;
    } cases[] = {{117, 9, 30}, {7, 2, 3}, {1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "v:" << c.vertex_count << " i:" << c.index_count);
        // set_format replaces the CPU blocks, so they are filled again before update sends them.
        // The last case has no vertices or indices, and both stores must shrink to zero bytes.
        buffer.set_format(c.mask, c.vertex_count, c.index_count);
        fill(buffer, 40);
        buffer.update();
        expect_mirrored(buffer);
    }

    buffer.unload();
    // The names were saved beforehand because unload zeroes the fields that held them.
    EXPECT_FALSE(glIsBuffer(names[0]));
    EXPECT_FALSE(glIsBuffer(names[1]));
    EXPECT_EQ(0u, buffer.vertex_buffer.buffer);
    EXPECT_EQ(0u, buffer.vertex_buffer.size);
    EXPECT_EQ(0u, buffer.index_buffer.buffer);
    EXPECT_EQ(0u, buffer.index_buffer.size);
}

TEST_F(mm_render_buffer_gl_test, unbind_clears_both_targets)
{
    mm_render_buffer buffer(1, 3, 3);
    fill(buffer, 0);
    buffer.load(content.files);
    // Both targets are bound by hand, so the zeros read below can only come from unbind.
    glBindBuffer(GL_ARRAY_BUFFER, buffer.vertex_buffer.buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer.index_buffer.buffer);
    buffer.unbind();
    EXPECT_EQ(0, bound(GL_ARRAY_BUFFER_BINDING));
    EXPECT_EQ(0, bound(GL_ELEMENT_ARRAY_BUFFER_BINDING));
    buffer.unload();
}

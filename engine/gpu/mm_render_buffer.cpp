/*
 * Pairs CPU vertex and index arrays with two GL buffers that are created, uploaded and released
 * together. set_format replaces only the CPU arrays, so the GPU keeps its old data until the next
 * upload.
 */
#include "engine/gpu/mm_render_buffer.h"

#include "engine/gpu/mm_gl_calls.h"

#include <GL/glew.h>

#include <cstdio>

mm_render_buffer::mm_render_buffer(uint32_t mask, uint32_t vertex_count, uint32_t index_count)
{
    set_format(mask, vertex_count, index_count);
}

void mm_render_buffer::set_format(uint32_t mask, uint32_t vertex_count, uint32_t index_count)
{
    vertices.allocate(mask, vertex_count);
    indices.allocate(index_count);
}

mm_string mm_render_buffer::describe() const
{
    // Two ten-digit counts make 39 characters, so 64 bytes hold the longest text.
    char text[64];
    snprintf(text, sizeof(text), "render buffer v:%u i:%u", vertices.count(), indices.count());
    return mm_string(text);
}

void mm_render_buffer::load(mm_file_system& file_system)
{
    vertex_buffer.create();
    index_buffer.create();
}

void mm_render_buffer::unload()
{
    vertex_buffer.release();
    index_buffer.release();
}

void mm_render_buffer::update()
{
    vertex_buffer.upload();
    index_buffer.upload();
}

void mm_render_buffer::unbind() const
{
    const mm_gl_calls& gl = mm_gl();
    gl.bind_buffer(vertex_buffer.target, 0);
    gl.bind_buffer(index_buffer.target, 0);
}

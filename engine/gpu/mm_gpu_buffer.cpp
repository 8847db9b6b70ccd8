/*
 * Copies a vertex or index array into a GL buffer. The constructor used fixes kind, target and
 * which array pointer is set. create must come before upload, and both read the array's address
 * and size afresh, so the array may reallocate in between.
 */
#include "engine/gpu/mm_gpu_buffer.h"

#include "engine/gpu/mm_index_array.h"
#include "engine/gpu/mm_vertex_array.h"

#include <GL/glew.h>

mm_gpu_buffer::mm_gpu_buffer(const mm_vertex_array& vertices)
    : kind(KIND_VERTICES)
    , target(GL_ARRAY_BUFFER)
    , m_vertices(&vertices)
{
}

mm_gpu_buffer::mm_gpu_buffer(const mm_index_array& indices)
    : kind(KIND_INDICES)
    , target(GL_ELEMENT_ARRAY_BUFFER)
    , m_indices(&indices)
{
}

const void* mm_gpu_buffer::mirrored_data() const
{
    return kind == KIND_VERTICES ? static_cast<const void*>(m_vertices->data())
                                 : static_cast<const void*>(m_indices->data());
}

uint64_t mm_gpu_buffer::mirrored_size() const
{
    return kind == KIND_VERTICES ? m_vertices->byte_size() : m_indices->byte_size();
}

void mm_gpu_buffer::create()
{
    size = mirrored_size();
    glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    glBufferData(target, GLsizeiptr(size), mirrored_data(), GL_STATIC_DRAW);
    // Leaves no buffer bound to the target, so later calls cannot change this one by accident.
    glBindBuffer(target, 0);
}

void mm_gpu_buffer::release()
{
    glDeleteBuffers(1, &buffer);
    buffer = 0;
    size = 0;
}

void mm_gpu_buffer::upload()
{
    uint64_t new_size = mirrored_size();
    glBindBuffer(target, buffer);
    // 36 indices are 72 bytes: another 36 reuse the store, while 48 need a new one of 96 bytes.
    if (new_size == size) {
        glBufferSubData(target, 0, GLsizeiptr(size), mirrored_data());
    } else {
        size = new_size;
        glBufferData(target, GLsizeiptr(size), mirrored_data(), GL_STATIC_DRAW);
    }
    glBindBuffer(target, 0);
}

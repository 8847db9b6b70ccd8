/*
 * Allocates and releases the block behind a vertex array.
 */
#include "engine/gpu/mm_vertex_array.h"

#include "platform/system/mm_memory.h"

void mm_vertex_array::allocate(uint32_t mask, uint32_t count)
{
    free();
    // Format and count must be set first, because byte_size() multiplies them.
    m_format.set(mask);
    m_count = count;
    m_data = static_cast<unsigned char*>(mm_aligned_alloc(size_t(byte_size())));
}

void mm_vertex_array::free()
{
    mm_aligned_free(m_data);
    m_data = nullptr;
    m_count = 0;
    m_format.set(0);
}

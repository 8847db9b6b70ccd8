/*
 * Destruction and resizing share one path, which frees the old block before allocating.
 */
#include "engine/core/mm_byte_buffer.h"

#include "platform/system/mm_memory.h"

mm_byte_buffer::~mm_byte_buffer()
{
    allocate(0);
}

void mm_byte_buffer::allocate(uint32_t n)
{
    mm_aligned_free(m_data);
    m_data = static_cast<unsigned char*>(mm_aligned_alloc(n));
    m_size = n;
}

/*
 * Manages the single block behind a 16-bit index array.
 */
#include "engine/gpu/mm_index_array.h"

#include "platform/system/mm_memory.h"

void mm_index_array::allocate(uint32_t count)
{
    free();
    // Size and count must be set before byte_size() multiplies them.
    m_index_size = INDEX_SIZE;
    m_count = count;
    m_data = static_cast<uint16_t*>(mm_aligned_alloc(size_t(byte_size())));
}

void mm_index_array::free()
{
    mm_aligned_free(m_data);
    m_data = nullptr;
    m_index_size = 0;
    m_count = 0;
}

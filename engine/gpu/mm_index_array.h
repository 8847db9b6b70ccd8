// CPU-side triangle indices: a mesh file's index block, the index data a
// render buffer hands to the GPU. Indices are 16-bit.
//
// The array owns one 16-byte aligned block of index_size() x count() bytes
// (null when that is 0). A new array has index size 0 and nothing in it;
// allocate makes the size 2. allocate leaves the new block's bytes for the
// owner to fill. Not copyable; mm_swap moves an array to a new owner without
// copying the block. One thread at a time.
#pragma once

#include <cstdint>

class mm_index_array {
public:
    static const uint32_t INDEX_SIZE = 2;

    mm_index_array() = default;
    ~mm_index_array() { free(); }
    mm_index_array(const mm_index_array&) = delete;
    mm_index_array& operator=(const mm_index_array&) = delete;

    // Frees the old block and allocates count 16-bit indices (nothing when 0).
    void allocate(uint32_t count);
    // Frees the block; index size and count 0.
    void free();

    uint16_t* data() { return m_data; }
    const uint16_t* data() const { return m_data; }
    uint32_t index_size() const { return m_index_size; }
    uint32_t count() const { return m_count; }
    uint64_t byte_size() const { return uint64_t(m_index_size) * m_count; }

private:
    uint16_t* m_data = nullptr;
    uint32_t m_index_size = 0;
    uint32_t m_count = 0;
};

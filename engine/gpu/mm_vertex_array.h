// CPU-side vertices of one vertex format: a mesh file's vertex block, the
// contents a render buffer hands to the GPU.
//
// The array owns one 16-byte aligned block of stride() x count() bytes (null
// when that is 0); its stride is always its format's stride. allocate leaves
// the new block's bytes for the owner to fill. Not copyable; mm_swap moves an
// array to a new owner without copying the block. One thread at a time.
#pragma once

#include "engine/gpu/mm_vertex_format.h"

#include <cstdint>

class mm_vertex_array {
public:
    mm_vertex_array() = default;
    ~mm_vertex_array() { free(); }
    mm_vertex_array(const mm_vertex_array&) = delete;
    mm_vertex_array& operator=(const mm_vertex_array&) = delete;

    // Frees the old block, sets the format from mask and allocates count
    // vertices (nothing when the size is 0).
    void allocate(uint32_t mask, uint32_t count);
    // Frees the block; format back to mask 0, count 0.
    void free();

    unsigned char* data() { return m_data; }
    const unsigned char* data() const { return m_data; }
    uint32_t stride() const { return m_format.stride(); }
    uint32_t count() const { return m_count; }
    uint64_t byte_size() const { return uint64_t(m_format.stride()) * m_count; }
    const mm_vertex_format& format() const { return m_format; }

private:
    unsigned char* m_data = nullptr;
    uint32_t m_count = 0;
    mm_vertex_format m_format;
};

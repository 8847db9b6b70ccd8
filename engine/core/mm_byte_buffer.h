// An owned block of raw bytes: a whole file, an image's pixels.
//
// data is 16-byte aligned and null when size is 0; there is no terminator.
// Not copyable: one owner per block. One thread at a time.
#pragma once

#include <cstdint>

class mm_byte_buffer {
public:
    mm_byte_buffer() = default;
    ~mm_byte_buffer();
    mm_byte_buffer(const mm_byte_buffer&) = delete;
    mm_byte_buffer& operator=(const mm_byte_buffer&) = delete;

    // Drops the old contents and holds n fresh (uninitialised) bytes; n = 0
    // leaves the buffer empty.
    void allocate(uint32_t n);

    unsigned char* data() { return m_data; }
    const unsigned char* data() const { return m_data; }
    uint32_t size() const { return m_size; }

private:
    unsigned char* m_data = nullptr;
    uint32_t m_size = 0;
};

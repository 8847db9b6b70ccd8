/*
 * Moves a cursor over a byte buffer and copies fields in the direction the stream was opened for.
 * Fields go through claim, which checks the space left, advances the cursor and hands back an
 * address for the copy. Without a buffer, claim only counts and leaves the address null, which
 * copy ignores.
 */
#include "engine/files/mm_binary.h"

#include "engine/math/mm_transform.h"
#include "engine/math/mm_vec3.h"

mm_binary::mm_binary(mm_byte_buffer& buffer, bool writing)
    : m_buffer(&buffer), m_position(0), m_buffer_length_remaining(buffer.size()), m_writing(writing), m_failed(false)
{
}

mm_binary::mm_binary()
    : m_buffer(nullptr), m_position(0), m_buffer_length_remaining(0), m_writing(true), m_failed(false)
{
}

void mm_binary::seek(uint32_t offset)
{
    if (!m_buffer) {
        m_position = offset;
        return;
    }
    uint32_t size = m_buffer->size();
    m_position = offset < size ? offset : size;
    m_buffer_length_remaining = size - uint32_t(m_position);
}

void mm_binary::fail()
{
    m_failed = true;
    // With nothing left, later claims of one byte or more fail; a writer keeps its space.
    if (!m_writing)
        m_buffer_length_remaining = 0;
}

bool mm_binary::claim(uint64_t n, unsigned char** at)
{
    *at = nullptr;
    if (!m_buffer) {
        m_position += n;
        return true;
    }
    // The remaining count is left alone, so with 4 bytes left a 12-byte field is skipped but a
    // float after it still fits.
    if (n > m_buffer_length_remaining) {
        m_failed = true;
        return false;
    }
    if (n) {
        *at = m_buffer->data() + m_position;
        m_position += n;
        m_buffer_length_remaining -= uint32_t(n);
    }
    return true;
}

void mm_binary::parse_value(mm_vec3& value)
{
    unsigned char* at;
    if (!claim(12, &at) || !at)
        return;
    copy(&value.x, at, 4);
    copy(&value.y, at + 4, 4);
    copy(&value.z, at + 8, 4);
}

void mm_binary::parse_value(mm_transform& value)
{
    // Tested for the whole record, since the four 12-byte claims below could otherwise fill some
    // rows before running short.
    if (remaining() < 48) {
        m_failed = true;
        return;
    }
    for (mm_vec3& row : value.rotation.rows)
        parse_value(row);
    parse_value(value.position);
}

void mm_binary::parse_buffer_fixed_size(void* bytes, uint64_t n)
{
    unsigned char* at;
    if (claim(n, &at))
        copy(bytes, at, size_t(n));
}

void mm_binary::parse_string(mm_string& text)
{
    unsigned char* at;
    if (m_writing) {
        if (claim(uint64_t(text.length()) + 1, &at))
            copy(text.data(), at, text.length() + 1);
        return;
    }
    uint32_t left = m_buffer_length_remaining;
    const unsigned char* start = left ? m_buffer->data() + m_position : nullptr;
    const void* nul = left ? memchr(start, 0, left) : nullptr;
    uint32_t length = nul ? uint32_t(static_cast<const unsigned char*>(nul) - start) : left;
    text.resize(length);
    if (length)
        memcpy(text.data(), start, length);
    // The cursor passes the NUL too: from "ab", NUL, "cd" the text gets 2 bytes and the cursor
    // moves 3.
    claim(nul ? length + 1 : length, &at);
    if (!nul)
        m_failed = true;
}

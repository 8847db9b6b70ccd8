// mm_binary: the two-way binary stream over a byte buffer.
//
// Every binary record has one parse function that calls the operations below
// field by field in the format's order; the same function reads the record
// when the stream reads and writes it when the stream writes. Values are
// copied byte for byte in the machine's (little-endian) order with no padding.
//
// A stream never grows its buffer (owned by the caller): a writer sizes the
// buffer first, which mm_binary_write does with a measuring stream, one that
// has no buffer and only counts the bytes a record would take.
//
// A field for which too few bytes are left is skipped: the value keeps what it
// held and the cursor stays. The stream then counts as failed, as it does once
// a parse function calls fail() on content it cannot accept (fail also stops
// all further reading). Readers that must not accept a cut or broken file
// check failed() at the end. Lives on the caller's stack; one thread.
#pragma once

#include "engine/core/mm_byte_buffer.h"
#include "engine/core/mm_paged_array.h"
#include "engine/core/mm_string.h"

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

struct mm_vec3;
struct mm_transform;

// The largest element count a container may have when read.
static const uint32_t BINARY_CONTAINER_MAX_SIZE = 16384;

class mm_binary {
public:
    // A stream over the whole of buffer, starting at its first byte.
    mm_binary(mm_byte_buffer& buffer, bool writing);
    // A measuring stream: writes nothing, counts every byte it is given.
    mm_binary();
    mm_binary(const mm_binary&) = delete;
    mm_binary& operator=(const mm_binary&) = delete;

    bool is_writing() const { return m_writing; }
    // Bytes between the cursor and the end; UINT32_MAX for a measuring stream.
    uint32_t remaining() const { return m_buffer ? m_buffer_length_remaining : UINT32_MAX; }
    // Bytes passed so far (for a measuring stream: the size it measured).
    uint64_t position() const { return m_position; }
    // Moves the cursor to offset from the start; past the end means no bytes left.
    void seek(uint32_t offset);

    bool failed() const { return m_failed; }
    // Marks what was read as unusable and stops all further reading.
    void fail();

    // Integers and floats.
    template <typename T>
    void parse_value(T& value)
    {
        static_assert(std::is_arithmetic<T>::value, "mm_binary::parse_value: give records their own parse function");
        unsigned char* at;
        if (claim(sizeof(T), &at))
            copy(&value, at, sizeof(T));
    }
    // Three floats x, y, z (12 bytes), all or nothing.
    void parse_value(mm_vec3& value);
    // Nine rotation floats row by row, then the position (48 bytes), all or nothing.
    void parse_value(mm_transform& value);

    void parse_buffer_fixed_size(void* bytes, uint64_t n);
    // Its bytes followed by one NUL. A read that meets the end before a NUL
    // keeps the bytes up to the end (and fails the stream).
    void parse_string(mm_string& text);

    // A uint16 count followed by the elements, each through T::parse(mm_binary&).
    // Reading deletes what the container held first; a count above
    // BINARY_CONTAINER_MAX_SIZE is reported, leaves the container empty and
    // fails the stream.
    template <typename T>
    void parse_container_of_objects(mm_owning_paged_array<T>& container)
    {
        if (m_writing) {
            assert(container.count() <= BINARY_CONTAINER_MAX_SIZE &&
                   "mm_binary: a container written with more elements than a reader takes");
            uint16_t count = uint16_t(container.count());
            parse_value(count);
            for (uint32_t i = 0; i < container.count(); ++i)
                container[i]->parse(*this);
            return;
        }
        container.delete_all();
        uint16_t count = 0;
        parse_value(count);
        if (count > BINARY_CONTAINER_MAX_SIZE) {
            printf("mm_binary: container is over max capacity ( %d / %d )\n", int(count),
                   int(BINARY_CONTAINER_MAX_SIZE));
            fail();
            return;
        }
        for (uint32_t i = 0; i < count; ++i) {
            T* element = new T();
            element->parse(*this);
            container.add(element);
        }
    }

private:
    // True when n bytes are left: *at is where they start (null when there is
    // nothing to copy) and the cursor moves past them. False fails the stream.
    bool claim(uint64_t n, unsigned char** at);
    // Copies n bytes between a value and the buffer in the stream's direction.
    void copy(void* value, unsigned char* at, size_t n)
    {
        if (!at)
            return;
        if (m_writing)
            memcpy(at, value, n);
        else
            memcpy(value, at, n);
    }

    mm_byte_buffer* m_buffer; // null: measuring
    uint64_t m_position;
    uint32_t m_buffer_length_remaining;
    bool m_writing;
    bool m_failed;
};

// Writes record into out, sized to fit exactly: a measuring pass, then the
// writing pass. False (out empty) when the record does not fit a buffer.
template <typename T>
bool mm_binary_write(T& record, mm_byte_buffer& out)
{
    mm_binary measure;
    record.parse(measure);
    if (measure.position() > UINT32_MAX) {
        out.allocate(0);
        return false;
    }
    out.allocate(uint32_t(measure.position()));
    mm_binary stream(out, true);
    record.parse(stream);
    bool whole = !stream.failed() && stream.remaining() == 0;
    assert(whole && "mm_binary_write: the parse function wrote other fields than it measured");
    if (!whole)
        out.allocate(0);
    return whole;
}

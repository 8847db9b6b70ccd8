/*
 * Checks a stream that moves through a buffer of fixed size and either reads or writes, as its
 * constructor flag says. A type has one parse method that passes its fields to the stream in
 * order, and that method serves both directions, so reading and writing cannot drift apart. The
 * first test pins the exact bytes with a round trip. The others cover the edges: numbers, vectors
 * and transforms that do not fit keep their values, strings take what is left, and containers are
 * rebuilt or emptied.
 */
#include "engine/files/mm_binary.h"
#include "engine/math/mm_transform.h"
#include "engine/math/mm_vec3.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A container element that counts the live instances, so tests can see that a
// read deletes what the container held.
struct counted_element {
    static inline int alive = 0;
    // -1 marks an element whose value was never read; the container test relies on it.
    int32_t value = -1;

    counted_element() { ++alive; }
    ~counted_element() { --alive; }
    void parse(mm_binary& stream) { stream.parse_value(value); }
};

// One field of every kind the stream binds, in a fixed order.
struct sample_record {
    int16_t i16 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    float f = 0.0f;
    mm_vec3 v;
    mm_transform t;
    mm_string s;
    unsigned char raw[3] = {};
    mm_owning_paged_array<counted_element> list;

    void parse(mm_binary& stream)
    {
        // The order of these calls is the byte layout, so moving one changes the format for
        // reading and writing alike.
        stream.parse_value(i16);
        stream.parse_value(u16);
        stream.parse_value(i32);
        stream.parse_value(f);
        stream.parse_value(v);
        stream.parse_value(t);
        stream.parse_string(s);
        stream.parse_buffer_fixed_size(raw, sizeof raw);
        stream.parse_container_of_objects(list);
    }
};

void fill(mm_byte_buffer& buffer, const std::vector<unsigned char>& bytes)
{
    buffer.allocate(uint32_t(bytes.size()));
    // An empty vector may return a null data(), and memcpy must not be given a null pointer even
    // for zero bytes.
    if (!bytes.empty())
        memcpy(buffer.data(), bytes.data(), bytes.size());
}

std::vector<unsigned char> bytes_of(const mm_byte_buffer& buffer)
{
    return std::vector<unsigned char>(buffer.data(), buffer.data() + buffer.size());
}

void append_float(std::vector<unsigned char>& out, float value)
{
    unsigned char b[4];
    // Takes the float's bytes as the host stores them, so the expected data is little-endian only
    // on a little-endian host.
    memcpy(b, &value, 4);
    out.insert(out.end(), b, b + 4);
}

} // namespace

TEST(mm_binary, a_record_writes_little_endian_without_padding_and_reads_back_the_same)
{
    sample_record written;
    written.i16 = -2;
    written.u16 = 0x1234;
    written.i32 = 0x01020304;
    written.f = 1.5f;
    written.v = {1.0f, 2.0f, 3.0f};
    // The rows get 4 to 12. With the vector's 1 to 3 and the position's 13 to 15, each float after
    // the first equals its index in the loop that builds the expected bytes.
    for (int r = 0; r < 3; ++r)
        written.t.rotation.rows[r] = {float(r * 3 + 4), float(r * 3 + 5), float(r * 3 + 6)};
    written.t.position = {13.0f, 14.0f, 15.0f};
    written.s.assign("ab");
    written.raw[0] = 7;
    written.raw[2] = 9;
    for (int32_t value : {5, 6}) {
        // The list takes over these allocations and deletes them, so the test must not.
        counted_element* e = new counted_element;
        e->value = value;
        written.list.add(e);
    }

    mm_byte_buffer bytes;
    ASSERT_TRUE(mm_binary_write(written, bytes));

    std::vector<unsigned char> expected = {0xFE, 0xFF, 0x34, 0x12, 0x04, 0x03, 0x02, 0x01};
    for (int i = 0; i < 16; ++i) // 1.5, the vector, the rotation rows, the position
        append_float(expected, i == 0 ? 1.5f : float(i));
    // The string is stored with a closing NUL and no length, then come the three raw bytes 7, 0,
    // 9. The container starts with a two-byte count, 2, followed by the four-byte values 5 and 6.
    // The whole record is 8 + 64 + 16 = 88 bytes.
    expected.insert(expected.end(), {'a', 'b', 0, 7, 0, 9, 2, 0, 5, 0, 0, 0, 6, 0, 0, 0});
    EXPECT_EQ(expected, bytes_of(bytes));

    sample_record read;
    mm_binary in(bytes, false);
    read.parse(in);
    EXPECT_FALSE(in.failed());
    EXPECT_EQ(0u, in.remaining());
    mm_byte_buffer again;
    // Writing the record again compares all its fields at once, without an equality operator for
    // each type.
    ASSERT_TRUE(mm_binary_write(read, again));
    EXPECT_EQ(expected, bytes_of(again));
}

TEST(mm_binary, a_field_longer_than_the_bytes_left_keeps_its_value_and_the_cursor)
{
    mm_byte_buffer bytes;
    fill(bytes, std::vector<unsigned char>(47, 0xAB));
    mm_binary stream(bytes, false);
    stream.seek(44); // leaves 3 bytes

    int32_t value = 77;
    stream.parse_value(value);
    EXPECT_EQ(77, value);
    EXPECT_EQ(3u, stream.remaining());
    EXPECT_EQ(44u, stream.position());
    EXPECT_TRUE(stream.failed());

    // A narrower field after it still fits.
    uint16_t narrow = 0;
    // The refused read consumed nothing, so bytes 44 and 45 are still there, and the earlier
    // failure does not block this read. Both bytes are 0xAB, so their order cannot affect the
    // result.
    stream.parse_value(narrow);
    EXPECT_EQ(0xABABu, narrow);
    EXPECT_EQ(1u, stream.remaining());
}

TEST(mm_binary, vectors_and_transforms_are_read_whole_or_not_at_all)
{
    mm_byte_buffer bytes;
    fill(bytes, std::vector<unsigned char>(47, 0x40));
    {
        mm_binary stream(bytes, false);
        mm_transform t;
        // A transform is twelve floats, 48 bytes, one more than the buffer holds. Reading it float
        // by float would have overwritten the rotation before running out; the values checked
        // below are the ones it was constructed with.
        stream.parse_value(t);
        EXPECT_EQ(1.0f, t.rotation.rows[0].x);
        EXPECT_EQ(0.0f, t.rotation.rows[0].y);
        EXPECT_EQ(0.0f, t.position.x);
        EXPECT_EQ(47u, stream.remaining());
        EXPECT_TRUE(stream.failed());
    }
    {
        mm_binary stream(bytes, false);
        // Leaves 11 bytes for a vector of 12, so x and y would fit on their own but must not be
        // read.
        stream.seek(36);
        mm_vec3 v{1.0f, 2.0f, 3.0f};
        stream.parse_value(v);
        EXPECT_EQ(11u, stream.remaining());
        EXPECT_EQ(1.0f, v.x);
        EXPECT_EQ(3.0f, v.z);
    }
}

TEST(mm_binary, strings_read_up_to_their_nul_or_the_end_of_the_buffer)
{
    struct string_case {
        std::vector<unsigned char> bytes;
        std::vector<std::string> expected;
        bool failed;
    };
    const string_case cases[] = {
        {{'a', 'b', 0, 'c', 0}, {"ab", "c"}, false},
        {{0, 'x', 'y'}, {"", "xy"}, true}, // the last one lacks its NUL
        {{'x'}, {"x", ""}, true},
        {{}, {""}, true},
    };
    for (const string_case& c : cases) {
        mm_byte_buffer bytes;
        fill(bytes, c.bytes);
        mm_binary stream(bytes, false);
        for (const std::string& expected : c.expected) {
            // The old text shows that a string read replaces its target even when no bytes are
            // left, unlike a number, which keeps its value.
            mm_string text("old text");
            stream.parse_string(text);
            EXPECT_EQ(expected, std::string(text.data(), text.length()));
        }
        EXPECT_EQ(0u, stream.remaining());
        EXPECT_EQ(c.failed, stream.failed());
    }
}

TEST(mm_binary, a_string_that_does_not_fit_is_not_written)
{
    mm_byte_buffer bytes;
    fill(bytes, {1, 1, 1});
    mm_binary stream(bytes, true);
    mm_string text("abc");
    // Three characters and the NUL need 4 bytes and there are 3. The string is refused whole, not
    // cut short, and the buffer keeps its ones.
    stream.parse_string(text);
    EXPECT_TRUE(stream.failed());
    EXPECT_EQ(3u, stream.remaining());
    EXPECT_EQ(std::vector<unsigned char>({1, 1, 1}), bytes_of(bytes));
}

TEST(mm_binary, container_reads_replace_the_elements_and_refuse_counts_over_the_maximum)
{
    struct container_case {
        std::vector<unsigned char> bytes;
        uint32_t count;
        const char* message;
    };
    // The count is little-endian, so 0x00, 0x40 is 16384, the largest accepted. It creates that
    // many elements even though no bytes follow for them. One more is refused, which empties the
    // list and uses up the rest of the stream. A count that is itself cut off also leaves the list
    // empty.
    const container_case cases[] = {
        {{2, 0, 9, 0, 0, 0}, 2, ""}, // the second element keeps its default
        {{0x00, 0x40}, 16384, ""},
        {{0x01, 0x40, 1, 0, 0, 0}, 0, "mm_binary: container is over max capacity ( 16385 / 16384 )\n"},
        {{0xFF, 0xFF}, 0, "mm_binary: container is over max capacity ( 65535 / 16384 )\n"},
        {{3}, 0, ""}, // the count itself is cut off
    };
    for (const container_case& c : cases) {
        SCOPED_TRACE(c.count);
        mm_owning_paged_array<counted_element> list;
        list.add(new counted_element);
        list.add(new counted_element);
        mm_byte_buffer bytes;
        fill(bytes, c.bytes);
        mm_binary stream(bytes, false);
        testing::internal::CaptureStdout();
        stream.parse_container_of_objects(list);
        EXPECT_EQ(c.message, testing::internal::GetCapturedStdout());
        ASSERT_EQ(c.count, list.count());
        // The two elements added beforehand must be gone; if the read had dropped them without
        // deleting them, alive would exceed the count by 2.
        EXPECT_EQ(int(c.count), counted_element::alive);
        if (c.count == 2) {
            EXPECT_EQ(9, list[0]->value);
            EXPECT_EQ(-1, list[1]->value);
        }
        EXPECT_TRUE(stream.failed());
        if (*c.message) { // what follows an over-long list is not read
            EXPECT_EQ(0u, stream.remaining());
        }
    }
    // Each list went out of scope at the end of its pass and had to delete what it held.
    EXPECT_EQ(0, counted_element::alive);
}

TEST(mm_binary, seek_past_the_end_leaves_no_bytes)
{
    mm_byte_buffer bytes;
    fill(bytes, {1, 2, 3, 4});
    mm_binary stream(bytes, false);
    stream.seek(3);
    EXPECT_EQ(1u, stream.remaining());
    uint8_t value = 0;
    stream.parse_value(value);
    EXPECT_EQ(4, value);
    // A seek beyond the end stops at the end and, unlike a short read, does not count as a
    // failure.
    stream.seek(1000);
    EXPECT_EQ(0u, stream.remaining());
    EXPECT_FALSE(stream.failed());
}

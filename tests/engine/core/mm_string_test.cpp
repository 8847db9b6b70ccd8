/*
 * Checks a string class's buffer sizing, copying, searching and ordering, along with UTF-8
 * encoding and a pair of strings. Capacity is treated as a function of length alone, so one table
 * of boundaries serves construction, copying, assignment, resizing, growth and shrinking. Contents
 * are compared by stored length, and the terminator at data()[length()] is checked separately. The
 * UTF-8 table goes through both mm_utf8_encode and append_utf8, which therefore have to agree.
 */
#include "engine/core/mm_string.h"
#include "engine/core/mm_string_pair.h"
#include "engine/core/mm_utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct length_capacity {
    uint32_t length;
    uint32_t capacity;
};

// The capacity rule at each boundary: 32 up to a need of 32 bytes (length + 1),
// then the next power of two.
const length_capacity capacity_boundaries[] = {
    {0, 32}, {1, 32}, {31, 32}, {32, 64}, {63, 64}, {64, 128}, {127, 128}, {128, 256}, {255, 256}, {256, 512},
};

// Copies by the stored length instead of stopping at the first NUL, so embedded NUL bytes and a
// wrong length both show up in a comparison.
std::string bytes_of(const mm_string& s)
{
    return std::string(s.data(), s.length());
}

} // namespace

TEST(mm_string, every_way_of_making_a_string_sizes_the_buffer_by_the_rule)
{
    for (const length_capacity& row : capacity_boundaries) {
        SCOPED_TRACE(row.length);
        std::string text(row.length, 'x');
        mm_string made(text.c_str());
        EXPECT_EQ(row.capacity, made.capacity());
        mm_string copied(made);
        EXPECT_EQ(row.capacity, copied.capacity());
        EXPECT_EQ(text, bytes_of(copied));
        mm_string assigned;
        assigned.assign(text.c_str());
        EXPECT_EQ(row.capacity, assigned.capacity());
        // Starting from three characters, the rows of length 0 and 1 shrink the string and the
        // later rows grow it.
        mm_string resized("abc");
        resized.resize(row.length);
        EXPECT_EQ(row.capacity, resized.capacity());
        EXPECT_EQ(0, resized.data()[row.length]);
    }
}

TEST(mm_string, push_back_grows_and_pop_back_shrinks_at_the_same_boundaries)
{
    mm_string s;
    EXPECT_EQ(0u, s.length());
    EXPECT_EQ(32u, s.capacity());
    EXPECT_EQ(0, s.data()[0]);
    // One string is carried through all the rows and the inner loop only adds, so the table must
    // stay in ascending order of length. Going from 31 to 32 characters needs 33 bytes with the
    // terminator, which moves the capacity from 32 to 64.
    for (const length_capacity& row : capacity_boundaries) {
        while (s.length() < row.length)
            s.push_back(char('a' + s.length() % 26));
        EXPECT_EQ(row.capacity, s.capacity()) << "growing to " << row.length;
        EXPECT_EQ(0, s.data()[s.length()]);
    }
    // The index is signed so that the loop can end at -1. Shrinking has no slack: popping from 32
    // to 31 characters brings the capacity from 64 straight back to 32.
    for (int i = int(sizeof(capacity_boundaries) / sizeof(capacity_boundaries[0])) - 1; i >= 0; --i) {
        const length_capacity& row = capacity_boundaries[i];
        while (s.length() > row.length)
            s.pop_back();
        EXPECT_EQ(row.capacity, s.capacity()) << "shrinking to " << row.length;
        EXPECT_EQ(0, s.data()[s.length()]);
    }
    EXPECT_STREQ("", s.data());
}

TEST(mm_string, pop_back_on_an_empty_string_does_nothing)
{
    mm_string s;
    s.pop_back();
    EXPECT_EQ(0u, s.length());
    EXPECT_EQ(32u, s.capacity());
    EXPECT_EQ(0, s.data()[0]);
}

TEST(mm_string, sum_takes_the_capacity_of_the_combined_length)
{
    // The last two rows straddle a boundary: 16 + 15 characters and the terminator fill 32 bytes
    // exactly, while 16 + 16 need 33 and take 64.
    struct {
        const char* a;
        const char* b;
        uint32_t capacity;
    } const cases[] = {
        {"123456789", "abcdefg", 32},
        {"aaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbb", 64},
        {"", "", 32},
        {"0123456789abcdef", "0123456789abcde", 32},
        {"0123456789abcdef", "0123456789abcdef", 64},
    };
    for (const auto& c : cases) {
        mm_string sum = mm_string(c.a) + mm_string(c.b);
        EXPECT_EQ(std::string(c.a) + c.b, bytes_of(sum));
        EXPECT_EQ(c.capacity, sum.capacity()) << c.a << " + " << c.b;
        mm_string grown(c.a);
        grown += mm_string(c.b);
        EXPECT_EQ(std::string(c.a) + c.b, bytes_of(grown));
        EXPECT_EQ(c.capacity, grown.capacity());
    }
}

TEST(mm_string, assignment_copies_deeply_and_resizes_the_buffer)
{
    mm_string longer(std::string(100, 'L').c_str());
    mm_string shorter("short");
    longer = shorter;
    EXPECT_EQ("short", bytes_of(longer));
    EXPECT_EQ(32u, longer.capacity());
    // Writing through one buffer reveals sharing: if the assignment had copied only the pointer,
    // shorter would now read "Short".
    longer.data()[0] = 'S';
    EXPECT_STREQ("short", shorter.data());

    mm_string big(std::string(200, 'B').c_str());
    shorter = big;
    EXPECT_EQ(256u, shorter.capacity());
    EXPECT_EQ(std::string(200, 'B'), bytes_of(shorter));

    mm_string& alias = big;
    // Source and target are the same object, so an assignment that released its buffer before
    // copying would lose the text.
    big = alias;
    EXPECT_EQ(std::string(200, 'B'), bytes_of(big));
}

// Each case appends or assigns from the receiver's own buffer across a
// reallocation; AddressSanitizer reports a read of the freed block.
TEST(mm_string, text_taken_from_its_own_buffer_survives_reallocation)
{
    const std::string twenty = "abcdefghijklmnopqrst";
    const std::string hundred(100, 'h');

    mm_string doubled(twenty.c_str());
    // The result needs 41 bytes, so the 32-byte buffer is replaced while it is also the source.
    // The source's length changes during the call as well, so the amount to copy must be settled
    // first.
    doubled += doubled;
    EXPECT_EQ(twenty + twenty, bytes_of(doubled));
    EXPECT_EQ(64u, doubled.capacity());

    mm_string appended(twenty.c_str());
    appended.append(appended.data());
    EXPECT_EQ(twenty + twenty, bytes_of(appended));

    mm_string tail(twenty.c_str());
    // The source starts inside the buffer, so comparing it with data() alone would not detect the
    // overlap. 20 + 15 characters need 36 bytes and force a reallocation.
    tail.append(tail.data() + 5);
    EXPECT_EQ(twenty + twenty.substr(5), bytes_of(tail));

    mm_string shrunk((hundred + "tail").c_str());
    // The shrinking case: the 104 characters occupy a 128-byte buffer, and the four to keep start
    // at offset 100, beyond the end of the new 32-byte one. They must be copied out before the old
    // block goes.
    shrunk.assign(shrunk.data() + 100);
    EXPECT_EQ("tail", bytes_of(shrunk));
    EXPECT_EQ(32u, shrunk.capacity());

    mm_string same(twenty.c_str());
    same.assign(same.data());
    EXPECT_EQ(twenty, bytes_of(same));

    mm_string counted(twenty.c_str());
    // The range covers offsets 2 to 16 and has no NUL after it, so the count alone must end the
    // copy.
    counted.append(counted.data() + 2, 15);
    EXPECT_EQ(twenty + twenty.substr(2, 15), bytes_of(counted));
}

TEST(mm_string, counted_append_keeps_nul_bytes_and_the_terminator)
{
    mm_string s("a");
    // A copy that measured the text itself would stop after 'b'; the count of 3 brings in the NUL
    // and the 'c'. The null source in the next call is accepted with a count of 0 and adds
    // nothing.
    s.append("b\0c", 3);
    s.append(nullptr, 0);
    EXPECT_EQ(std::string("ab\0c", 4), bytes_of(s));
    EXPECT_EQ(0, s.data()[4]);
}

TEST(mm_string, rfind_searches_backwards_from_position_minus_n)
{
    // The search starts at min(position, length) - n and moves down. In "a/b/c", position 3 with n
    // 1 starts at index 2 and finds 1, while position 1 starts at index 0, which holds 'a', and
    // gives -1. A start below zero, as in 0 - 1 or 2 - 3, also gives -1.
    struct {
        const char* text;
        const char* needle;
        uint32_t position;
        uint32_t n;
        int32_t found;
    } const cases[] = {
        {"a/b/c", "/", 5, 1, 3},
        {"a/b/c", "/", 3, 1, 1},
        {"a/b/c", "/", 1, 1, -1},
        {"a/b/c", "/", 0, 1, -1},
        {"a/b/c", "/", 1000, 1, 3},  // a position past the end counts as the length
        {"abc", "/", 3, 1, -1},
        {"/abc", "/", 4, 1, 0},
        {"abab", "ab", 4, 2, 2},
        {"abab", "ab", 3, 2, 0},
        {"ab", "abc", 2, 3, -1},
        {"", "/", 0, 1, -1},
    };
    for (const auto& c : cases) {
        mm_string s(c.text);
        EXPECT_EQ(c.found, s.rfind(c.needle, c.position, c.n)) << c.text << " / " << c.needle << " @" << c.position;
    }
}

TEST(mm_string, substr_keeps_the_first_n_characters)
{
    // A negative n means the whole string, for -7 as well as -1, and so does an n beyond the
    // length of 5.
    struct {
        int32_t n;
        const char* expected;
    } const cases[] = {
        {-1, "a/b/c"}, {0, ""}, {3, "a/b"}, {5, "a/b/c"}, {6, "a/b/c"}, {1000, "a/b/c"}, {-7, "a/b/c"},
    };
    mm_string s("a/b/c");
    for (const auto& c : cases) {
        mm_string part = s.substr(c.n);
        EXPECT_EQ(c.expected, bytes_of(part)) << c.n;
        EXPECT_EQ(32u, part.capacity());
    }
}

TEST(mm_string, to_float_reads_a_decimal_number)
{
    // The expected values are exact in binary, so plain equality works. Empty text and text that
    // is not a number both give 0 and cannot be told apart by the result.
    EXPECT_EQ(0.0f, mm_string("").to_float());
    EXPECT_EQ(2.5f, mm_string("2.5").to_float());
    EXPECT_EQ(-0.125f, mm_string("-0.125").to_float());
    EXPECT_EQ(0.0f, mm_string("not a number").to_float());
}

TEST(mm_string, resize_moves_the_terminator_and_keeps_earlier_bytes)
{
    mm_string s("hello");
    s.resize(40);
    EXPECT_EQ(40u, s.length());
    EXPECT_EQ(64u, s.capacity());
    EXPECT_EQ(0, memcmp(s.data(), "hello", 5));
    EXPECT_EQ(0, s.data()[40]);
    s.resize(2);
    EXPECT_STREQ("he", s.data());
    EXPECT_EQ(32u, s.capacity());
}

TEST(mm_utf8, code_points_encode_by_range)
{
    // The rows sit on both sides of each change in byte count. 0x20AC splits into the bits 0010,
    // 000010 and 101100, giving 0xE2, 0x82 and 0xAC. Four bytes hold 21 bits, so 0x1FFFFF is still
    // encoded and 0x200000 yields nothing.
    struct {
        uint32_t code_point;
        std::vector<uint8_t> bytes;
    } const cases[] = {
        {0x00, {0x00}},
        {0x41, {0x41}},
        {0x7F, {0x7F}},
        {0x80, {0xC2, 0x80}},
        {0xE9, {0xC3, 0xA9}},
        {0x7FF, {0xDF, 0xBF}},
        {0x800, {0xE0, 0xA0, 0x80}},
        {0x20AC, {0xE2, 0x82, 0xAC}},
        {0xD800, {0xED, 0xA0, 0x80}},  // surrogates are encoded like any value
        {0xFFFF, {0xEF, 0xBF, 0xBF}},
        {0x10000, {0xF0, 0x90, 0x80, 0x80}},
        {0x1F600, {0xF0, 0x9F, 0x98, 0x80}},
        {0x1FFFFF, {0xF7, 0xBF, 0xBF, 0xBF}},
        {0x200000, {}},
        {0xFFFFFFFF, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code_point);
        unsigned char bytes[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        // Must start at 0: a value too large to encode leaves the count as it was, and those rows
        // expect no bytes.
        uint32_t count = 0;
        mm_utf8_encode(c.code_point, bytes, &count);
        ASSERT_EQ(c.bytes.size(), count);
        EXPECT_EQ(c.bytes, std::vector<uint8_t>(bytes, bytes + count));

        mm_string s("x");
        s.append_utf8(c.code_point);
        // Code point 0 adds a real NUL byte and makes the length 2, while an unencodable value
        // leaves it at 1.
        ASSERT_EQ(1 + c.bytes.size(), s.length());
        const unsigned char* appended = reinterpret_cast<const unsigned char*>(s.data()) + 1;
        EXPECT_EQ(c.bytes, std::vector<uint8_t>(appended, appended + c.bytes.size()));
        EXPECT_EQ(0, s.data()[s.length()]);
    }
}

TEST(mm_utf8, an_invalid_code_point_leaves_the_count_alone)
{
    unsigned char bytes[4] = {1, 2, 3, 4};
    uint32_t count = 7;
    mm_utf8_encode(0x200000, bytes, &count);
    EXPECT_EQ(7u, count);
    EXPECT_EQ(1, bytes[0]);
}

TEST(mm_string, compare_orders_bytes_as_unsigned)
{
    // 0xC3 is 195 unsigned and sorts after 'z' (122); compared as signed char it would be negative
    // and sort before it.
    struct {
        const char* a;
        const char* b;
        int sign;
    } const cases[] = {
        {"a", "b", -1},       {"b", "a", 1},  {"abc", "abc", 0}, {"ab", "abc", -1},
        {"", "a", -1},        {"", "", 0},    {"Z", "a", -1},    {"\xC3\xA9", "z", 1},
        {"\x7F", "\x80", -1},
    };
    for (const auto& c : cases) {
        int order = mm_string_compare(c.a, c.b);
        // Reduces any int to -1, 0 or 1, since only the sign of the result matters.
        EXPECT_EQ(c.sign, (order > 0) - (order < 0)) << c.a << " vs " << c.b;
    }
}

TEST(mm_string_pair, starts_as_two_empty_strings_and_copies_deeply)
{
    mm_string_pair pair;
    EXPECT_STREQ("", pair.first.data());
    EXPECT_EQ(32u, pair.second.capacity());
    pair.first.assign("root");
    pair.second.assign("data/rom/");
    mm_string_pair copy = pair;
    // The new text is as long as the old, so a shared buffer would show the change in pair.second
    // too.
    copy.second.assign("data/ram/");
    EXPECT_STREQ("data/rom/", pair.second.data());
    EXPECT_STREQ("root", copy.first.data());
}

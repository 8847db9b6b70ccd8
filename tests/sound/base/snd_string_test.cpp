/*
 * Pins down the narrow and wide strings of snd: block sizes, copying, conversion between widths,
 * lower case, searching and ordering. The allocated count includes the terminator and the size
 * does not, so after an assign or append it is the size plus one, while reallocate can leave spare
 * room. Several cases pass a string part of its own text, where the order of copying and releasing
 * matters.
 */
#include "sound/base/snd_string.h"

#include <gtest/gtest.h>

#include <cstring>

using snd::stringc;
using snd::stringw;

TEST(snd_string, empty_string_holds_one_zero_and_appending_nothing_keeps_it)
{
    stringc s;
    EXPECT_EQ(0, s.size());
    // An empty string still owns one character, the terminator, so c_str() can always be read at
    // index 0.
    EXPECT_EQ(1, s.getAllocated());
    EXPECT_STREQ("", s.c_str());
    s.append("");
    EXPECT_EQ(0, s.size());
    EXPECT_EQ(1, s.getAllocated());
    EXPECT_EQ('\0', s.c_str()[0]);
    // Null appends nothing. The cast picks the overload that takes a text pointer.
    s.append(static_cast<const char*>(nullptr));
    EXPECT_EQ(0, s.size());
}

TEST(snd_string, assign_and_append_size_the_block_exactly)
{
    stringc s("abc");
    EXPECT_EQ(4, s.getAllocated());
    s.append("de");
    EXPECT_STREQ("abcde", s.c_str());
    EXPECT_EQ(6, s.getAllocated());
    s.assign("xy");
    EXPECT_STREQ("xy", s.c_str());
    // Assigning a shorter text shrinks the block from 6 to 3; no spare room is kept.
    EXPECT_EQ(3, s.getAllocated());
    s.assign(static_cast<const char*>(nullptr));
    EXPECT_STREQ("", s.c_str());
    EXPECT_EQ(0, s.size());
    stringc other("12345");
    s.append(other);
    EXPECT_STREQ("12345", s.c_str());
    EXPECT_EQ(5, s.size());
}

TEST(snd_string, texts_from_its_own_block_are_copied_safely)
{
    stringc s("abcdef");
    s = s;
    EXPECT_STREQ("abcdef", s.c_str());
    s.assign(s.c_str());
    EXPECT_STREQ("abcdef", s.c_str());
    // The source lies inside the block being replaced, two characters in, so it must be read
    // before that block is released or overwritten.
    s.assign(s.c_str() + 2);
    EXPECT_STREQ("cdef", s.c_str());
    // Appending a string to itself overwrites the source's terminator if done in place, so the
    // length has to be taken first: 4 characters become 8.
    s.append(s.c_str());
    EXPECT_STREQ("cdefcdef", s.c_str());
    s.append(s);
    EXPECT_STREQ("cdefcdefcdefcdef", s.c_str());
    // With 40 characters of room the next append, from 16 to 20, needs no larger block, which
    // tests overlapping text without a move.
    s.reallocate(40);
    s.append(s.c_str() + 12);
    EXPECT_STREQ("cdefcdefcdefcdefcdef", s.c_str());
}

TEST(snd_string, copies_are_independent)
{
    stringc a("one");
    stringc b(a);
    stringc c;
    c = a;
    a.append("!");
    EXPECT_STREQ("one!", a.c_str());
    EXPECT_STREQ("one", b.c_str());
    EXPECT_STREQ("one", c.c_str());
}

TEST(snd_string, reallocate_keeps_or_cuts_the_text_and_its_terminator)
{
    stringc s("abcdef");
    s.reallocate(20);
    EXPECT_STREQ("abcdef", s.c_str());
    EXPECT_EQ(20, s.getAllocated());
    // Room for 4 means 3 characters and the terminator, so "abcdef" is cut to "abc".
    s.reallocate(4);
    EXPECT_STREQ("abc", s.c_str());
    EXPECT_EQ(3, s.size());
    s.append("x");
    EXPECT_STREQ("abcx", s.c_str());
}

TEST(snd_string, wide_texts_keep_their_low_byte_and_bytes_widen_unsigned)
{
    // Narrowing keeps the low byte: 0x0142 becomes 0x42, while 0x00E9 fits and stays 0xE9.
    const char16_t wide[] = {u'A', 0x0142, 0x00E9, 0};
    stringc narrow(wide);
    ASSERT_EQ(3, narrow.size());
    EXPECT_EQ('A', narrow.c_str()[0]);
    EXPECT_EQ(0x42, static_cast<unsigned char>(narrow.c_str()[1]));
    EXPECT_EQ(0xE9, static_cast<unsigned char>(narrow.c_str()[2]));

    // Where char is signed, 0xE9 is negative. It must widen to 0x00E9 and not be sign-extended to
    // 0xFFE9.
    stringw widened("\xE9z");
    ASSERT_EQ(2, widened.size());
    EXPECT_EQ(0x00E9, widened.c_str()[0]);
    EXPECT_EQ(u'z', widened.c_str()[1]);
}

TEST(snd_string, lower_case_changes_only_ascii_capitals)
{
    // The signs @ [ ` { are the direct neighbours of A-Z and a-z, so a range off by one would
    // change them.
    stringc s("SEP Mp3.DLL @[`{\xC3\x89\xFF");
    s.lowerCase();
    EXPECT_STREQ("sep mp3.dll @[`{\xC3\x89\xFF", s.c_str());
}

TEST(snd_string, find_reports_the_first_occurrence_up_to_the_very_end)
{
    struct find_case {
        const char* haystack;
        const char* needle;
        int expected;
    };
    // The rows cover a match at the very end, the first of two matches, a restart after a partial
    // match ("abcabd"), and a needle longer than the text. An empty needle is not found, instead
    // of matching at 0.
    const find_case cases[] = {
        {"music.mp3", ".mp3", 5},
        {"sepa.dll", ".dll", 4},
        {"a.dll.dll", ".dll", 1},
        {"abc", "abc", 0},
        {"abc", "abcd", -1},
        {"abc", "", -1},
        {"", "a", -1},
        {"abcabd", "abd", 3},
        {"aaa", "b", -1},
    };
    for (const find_case& c : cases) {
        stringc s(c.haystack);
        EXPECT_EQ(c.expected, s.find(c.needle)) << c.haystack << " / " << c.needle;
    }
    EXPECT_EQ(-1, stringc("abc").find(nullptr));
}

TEST(snd_string, order_compares_signed_bytes_and_puts_prefixes_first)
{
    struct order_case {
        const char* smaller;
        const char* larger;
    };
    const order_case cases[] = {
        {"abc", "abd"},
        {"ab", "abc"},
        {"", "a"},
        {"\xC3sound", "Asound"}, // bytes above 127 are negative
        {"B", "a"},
    };
    for (const order_case& c : cases) {
        stringc a(c.smaller), b(c.larger);
        EXPECT_TRUE(a < b) << c.smaller << " < " << c.larger;
        // Both directions are checked because the order must be strict; equal texts below are not
        // less than each other either.
        EXPECT_FALSE(b < a) << c.larger << " < " << c.smaller;
        EXPECT_FALSE(a == b);
    }
    EXPECT_TRUE(stringc("same") == stringc("same"));
    EXPECT_FALSE(stringc("same") < stringc("same"));
}

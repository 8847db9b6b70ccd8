/*
 * Checks the layout of mm_render_text on the CPU side, from breaking a string into lines to the
 * corners, texture coordinates and colours of the quads in each slot's batch. Two small fonts with
 * known sizes are loaded for each test, so that expected positions can be worked out by hand. One
 * test calls break_lines directly; the others call set_text and read the vertices back through
 * quad_of and lefts_of. The colour tests also watch the context's list of pending buffer updates.
 * The writing direction is process-wide state, so a test that changes it must put it back.
 */
#include "tests/engine/ui/mm_font_fixture.h"
#include "engine/math/mm_geometry_local.h"
#include "engine/ui/mm_render_text.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Restores the process-wide direction a test changes.
struct direction_setting {
    // The value is taken when the object is made, so it has to be declared before the flag is
    // written. The destructor then restores it even when an ASSERT leaves the test early.
    bool saved = right_to_left;
    ~direction_setting() { right_to_left = saved; }
};

// Edges in UI units with y pointing up, so top is greater than bottom. The texture coordinates are
// those of the top left corner.
struct quad_box {
    float x0, x1, bottom, top;
    float u_left, v_top;
    uint32_t colour;
};

// Quad q of a slot's batch, read from its corners (top left, bottom right).
quad_box quad_of(const mm_render_text::slot& slot, uint32_t q)
{
    // Each quad owns four vertices in a row, so quad 1 is read from vertices 4 and 6. The buffer
    // is used without a check: a slot with no glyphs has none, so q must be below the batch's
    // count.
    mm_vertex_array& v = slot.batch.buffer->vertices;
    const mm_vec3 top_left = mm_vertex_get_vec3(v, 4 * q, MM_ATTRIBUTE_POSITION);
    const mm_vec3 bottom_right = mm_vertex_get_vec3(v, 4 * q + 2, MM_ATTRIBUTE_POSITION);
    float uv[2];
    memcpy(uv, mm_vertex_attribute(v, 4 * q, MM_ATTRIBUTE_COORD0), sizeof uv);
    const unsigned char* rgba = mm_vertex_attribute(v, 4 * q, MM_ATTRIBUTE_COLOR);
    // Red goes into the lowest byte whatever the machine's byte order, the same packing as the
    // slot colours: 0xff0000ff is opaque red.
    const uint32_t colour =
        uint32_t(rgba[0]) | uint32_t(rgba[1]) << 8 | uint32_t(rgba[2]) << 16 | uint32_t(rgba[3]) << 24;
    return {top_left.x, bottom_right.x, bottom_right.y, top_left.y, uv[0], uv[1], colour};
}

// The left edges of a slot's quads, in quad order.
std::vector<float> lefts_of(const mm_render_text::slot& slot)
{
    std::vector<float> lefts;
    // A count of 0 gives an empty list without touching the buffer, which is null in that case.
    for (int q = 0; q < slot.batch.count; ++q)
        lefts.push_back(quad_of(slot, uint32_t(q)).x0);
    return lefts;
}

class mm_render_text_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<uint32_t> codes = mm_test_latin_codes();
        fonts[0].load(context, "fonts/a.fnt", mm_test_font_text(codes, {{'A', 'V', -2}, {'a', 'b', 3}}));
        // The second font lacks 'X'.
        codes.erase(std::find(codes.begin(), codes.end(), uint32_t('X')));
        // Font b also lacks the 'A' 'V' pair, and its glyphs after 'X' sit one cell earlier on the
        // page than in font a.
        fonts[1].load(context, "fonts/b.fnt", mm_test_font_text(codes, {{'a', 'b', 3}}));
    }

    // A text over both fonts (slot 0 font a, slot 1 font b) at 0.25 units a
    // glyph, lines at most 1.0 wide.
    void fill_slots(mm_render_text& text, int slots = 2)
    {
        // Slot 0 is white and slot 1 opaque red, so a quad's colour tells which slot made it.
        // There are only two fonts, so slots must not exceed 2.
        for (int s = 0; s < slots; ++s)
            text.add_slot(&fonts[s].font, s == 0 ? 0xffffffffu : 0xff0000ffu, 0.0625f);
        // Room for four glyphs of 0.25. The limit is what makes a fifth glyph overflow in the
        // cases below.
        text.max_width = 1.0f;
    }

    // set_text, returning what was printed.
    std::string lay_out(mm_render_text& text, const std::string& value)
    {
        testing::internal::CaptureStdout();
        mm_string s;
        s.resize(uint32_t(value.size()));
        memcpy(s.data(), value.data(), value.size());
        text.set_text(&context, s);
        return testing::internal::GetCapturedStdout();
    }

    // context refers into unit, so unit has to be declared first.
    mm_unit_context unit;
    mm_context& context = unit.context;
    mm_test_font fonts[2];
};

} // namespace

TEST_F(mm_render_text_test, lines_break_at_the_last_space_or_where_a_word_overflows)
{
    // In "ab cdef" the 'd' would reach 1.25, so the line goes back to just after the space: 3
    // items, 0.75 wide. "abcdef" has no space to go back to, so the overflowing 'e' stays and the
    // line is 1.25 wide, over the limit. Widths are plain sums of advances: the kerning between
    // 'a' and 'b' is not in them. With max_lines reached, one more line is still listed, with no
    // items.
    struct {
        const char* name;
        std::string text;
        int max_lines;
        std::vector<int> counts; // items on each line
        std::vector<float> widths;
        int glyphs; // slot 0's glyph count
    } cases[] = {
        {"word moves down", "ab cdef", 100, {3, 4}, {0.75f, 1.0f}, 7},
        {"a word alone stays", "abcdef", 100, {5, 1}, {1.25f, 0.25f}, 6},
        {"overflowing space stays", "abcd efgh", 100, {5, 4}, {1.25f, 1.0f}, 9},
        {"trailing spaces stay", "abc   ", 100, {5, 1}, {1.25f, 0.25f}, 6},
        {"line feed", "ab\ncd", 100, {2, 2}, {0.5f, 0.5f}, 4},
        {"ends in a line feed", "ab\n", 100, {2, 0}, {0.5f, 0.0f}, 2},
        {"carriage return takes no room", "a\r\nb", 100, {1, 1}, {0.25f, 0.25f}, 2},
        {"max_lines keeps the extra line empty", "a\nb\nc", 1, {1, 0}, {0.25f, 0.0f}, 1},
        // The second line keeps the space; "fghi" goes back and the line limit is passed.
        {"max_lines after a wrap", "abcde fghij klm", 2, {5, 1, 0}, {1.25f, 0.25f, 0.0f}, 6},
        {"empty", "", 100, {0}, {0.0f}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mm_render_text text;
        fill_slots(text);
        // Starting from -1 shows that break_lines sets the count of each slot in use itself, also
        // to 0 for a slot the text never selects.
        int glyph_counts[4] = {-1, -1, -1, -1};
        mm_array<mm_render_text::item, 256> items;
        mm_array<mm_render_text::line, 256> lines;
        mm_render_text::break_lines(c.text.c_str(), text.slots, glyph_counts, text.slot_count, text.max_width,
                                    c.max_lines, &items, &lines);
        ASSERT_EQ(c.counts.size(), lines.count());
        int first = 0;
        for (uint32_t b = 0; b < lines.count(); ++b) {
            SCOPED_TRACE(testing::Message() << "line " << b);
            EXPECT_EQ(c.counts[b], lines[b].count);
            EXPECT_FLOAT_EQ(c.widths[b], lines[b].line_width);
            // Not an equality, since an item such as a line break may lie between two lines
            // without belonging to either.
            if (b > 0) {
                EXPECT_GE(lines[b].first, first + lines[b - 1].count);
            }
            first = lines[b].first;
        }
        EXPECT_EQ(c.glyphs, glyph_counts[0]);
        EXPECT_EQ(0, glyph_counts[1]);
    }
}

TEST_F(mm_render_text_test, glyph_quads_follow_the_pen_kerning_and_the_anchor)
{
    // Anchors 0 to 8 run row by row from the top left, and 9 lays out like 0. The anchor names the
    // point of the block that sits at the origin: for 8 the block lies left of and above it. In
    // "abc" the pair 'a' 'b' adds 3 * 0.0625 = 0.1875 to the pen, but the width stays 0.75, so the
    // centred line still starts at -0.375 and its end reaches past 0.375.
    struct {
        const char* name;
        int anchor;
        std::string text;
        float width, height;
        std::vector<float> lefts;
        float first_top;
    } cases[] = {
        // Line height 10 x 0.0625; a glyph's top is one pixel below the line's.
        {"top left", 0, "abc", 0.75f, 0.625f, {0.0f, 0.25f + 3 * 0.0625f, 0.5f + 3 * 0.0625f}, -0.0625f},
        {"centre", 4, "ac", 0.5f, 0.625f, {-0.25f, 0.0f}, 0.3125f - 0.0625f},
        {"bottom right", 8, "ac", 0.5f, 0.625f, {-0.5f, -0.25f}, 0.625f - 0.0625f},
        {"kerning pulls the pair together", 0, "AV", 0.5f, 0.625f, {0.0f, 0.25f - 2 * 0.0625f}, -0.0625f},
        // Lines go down by the line height; the second line is centred on its own width.
        {"two centred lines", 1, "abc\nd", 0.75f, 1.25f, {-0.375f, -0.125f + 0.1875f, 0.125f + 0.1875f, -0.125f},
         -0.0625f},
        {"outside the grid", 9, "ac", 0.5f, 0.625f, {0.0f, 0.25f}, -0.0625f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mm_render_text text;
        fill_slots(text, 1);
        text.anchor = c.anchor;
        EXPECT_EQ("", lay_out(text, c.text));
        EXPECT_FLOAT_EQ(c.width, text.width);
        EXPECT_FLOAT_EQ(c.height, text.height);
        ASSERT_EQ(int(c.lefts.size()), text.slots[0].batch.count);
        ASSERT_NE(nullptr, text.slots[0].batch.buffer);
        // Four vertices and six indices a quad: "abc" needs 12 and 18. The counts are exact, so a
        // buffer with spare room would fail here.
        EXPECT_EQ(uint32_t(c.lefts.size()) * 4, text.slots[0].batch.buffer->vertices.count());
        EXPECT_EQ(uint32_t(c.lefts.size()) * 6, text.slots[0].batch.buffer->indices.count());
        std::vector<float> lefts = lefts_of(text.slots[0]);
        for (size_t i = 0; i < lefts.size(); ++i)
            EXPECT_FLOAT_EQ(c.lefts[i], lefts[i]) << "glyph " << i;
        quad_box first = quad_of(text.slots[0], 0);
        EXPECT_FLOAT_EQ(c.first_top, first.top);
        // A glyph of 4 x 8 pixels at 0.0625 is 0.25 wide and 0.5 high.
        EXPECT_FLOAT_EQ(first.top - 0.5f, first.bottom);
        EXPECT_FLOAT_EQ(first.x0 + 0.25f, first.x1);
        EXPECT_EQ(0xffffffffu, first.colour);
    }
}

TEST_F(mm_render_text_test, margins_and_spacing_push_the_block)
{
    mm_render_text text;
    fill_slots(text, 1);
    text.margin_x = 0.1f;
    text.margin_y = 0.2f;
    text.line_spacing = 0.05f;
    text.anchor = 6; // bottom left
    lay_out(text, "a\nb");
    // The spacing goes between lines only, so two lines have it once: 1.25 + 0.05 = 1.3.
    EXPECT_FLOAT_EQ(2 * 0.625f + 0.05f, text.height);
    quad_box a = quad_of(text.slots[0], 0);
    quad_box b = quad_of(text.slots[0], 1);
    EXPECT_FLOAT_EQ(0.1f, a.x0);
    // Anchored at the bottom, the block is lifted by the margin and its first line hangs from the
    // top: 0.2 + 1.3 - 0.0625 = 1.4375.
    EXPECT_FLOAT_EQ(0.2f + text.height - 0.0625f, a.top);
    EXPECT_FLOAT_EQ(a.top - 0.625f - 0.05f, b.top);

    text.anchor = 2; // top right
    lay_out(text, "ab");
    // On the right and top sides the margins count the other way, pushing the block towards
    // negative x and y. The margins kept from the first layout apply to this one as well.
    EXPECT_FLOAT_EQ(-0.5f - 0.1f, quad_of(text.slots[0], 0).x0);
    EXPECT_FLOAT_EQ(-0.2f - 0.0625f, quad_of(text.slots[0], 0).top);
}

TEST_F(mm_render_text_test, right_to_left_runs_from_the_right_edge_leftwards)
{
    direction_setting restore;
    right_to_left = true;
    // The pen starts at max_width less the margin, 1.0 - 0.1 = 0.9, for the left and the right
    // column alike, and each glyph moves it 0.25 to the left. The centre column ignores the margin
    // and starts at half the line's 0.75.
    struct {
        const char* name;
        int anchor;
        std::vector<float> rights;
    } cases[] = {
        {"left column starts at the width", 0, {0.9f, 0.65f, 0.4f}},
        {"right column as well", 2, {0.9f, 0.65f, 0.4f}},
        {"centre starts at half the line", 4, {0.375f, 0.125f, -0.125f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mm_render_text text;
        fill_slots(text, 1);
        text.margin_x = 0.1f;
        text.anchor = c.anchor;
        lay_out(text, "acd");
        ASSERT_EQ(3, text.slots[0].batch.count);
        for (uint32_t q = 0; q < 3; ++q) {
            quad_box box = quad_of(text.slots[0], q);
            EXPECT_FLOAT_EQ(c.rights[q], box.x1) << "glyph " << q;
            EXPECT_FLOAT_EQ(box.x1 - 0.25f, box.x0) << "glyph " << q;
        }
    }
    // The flag is read at every layout.
    right_to_left = false;
    mm_render_text text;
    fill_slots(text, 1);
    lay_out(text, "abc");
    EXPECT_FLOAT_EQ(0.0f, quad_of(text.slots[0], 0).x0);
}

TEST_F(mm_render_text_test, markup_selects_slots_and_each_slot_gets_exactly_its_quads)
{
    // The slots share one pen, so in "a<1>b" the 'b' starts at 0.25 although it is its own slot's
    // first glyph. A number without a slot, or an empty tag, selects slot 0. The selected slot
    // carries over a line feed: in "a<1>bc\nd<0>e" the 'd' is still in slot 1.
    struct {
        const char* name;
        int slots;
        std::string text;
        std::vector<float> slot0, slot1; // left edges
    } cases[] = {
        // The tag resets the previous code: no kerning of 'a' then 'b'.
        {"a<1>b", 2, "a<1>b", {0.0f}, {0.25f}},
        {"one slot", 1, "a<1>b", {0.0f, 0.25f}, {}},
        {"kerning within a slot", 1, "ab", {0.0f, 0.25f + 3 * 0.0625f}, {}},
        // Six glyphs: the sixth wraps to a second line.
        {"out of range tags", 2, "<1>a<7>b<1>c<-1>d<1>e<>f", {0.25f, 0.75f, 0.0f}, {0.0f, 0.5f, 1.0f}},
        {"slot runs across lines", 2, "a<1>bc\nd<0>e", {0.0f, 0.25f}, {0.25f, 0.5f, 0.0f}},
        {"an open tag hides the rest", 2, "ab<1 cd", {0.0f, 0.25f + 3 * 0.0625f}, {}},
        {"'<' never shows", 2, "<>a", {0.0f}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mm_render_text text;
        fill_slots(text, c.slots);
        EXPECT_EQ("", lay_out(text, c.text));
        // The floats can be compared exactly: 0.25 and 0.0625 are powers of two, so their sums
        // here carry no rounding.
        EXPECT_EQ(c.slot0, lefts_of(text.slots[0]));
        if (c.slots > 1) {
            EXPECT_EQ(c.slot1, lefts_of(text.slots[1]));
            EXPECT_EQ(c.slot1.empty(), text.slots[1].batch.buffer == nullptr) << "a slot without glyphs has no buffer";
        }
        for (int s = 0; s < c.slots; ++s) {
            const mm_quad_batch& batch = text.slots[s].batch;
            // The slot count in the batch has to agree with its buffer, and a null buffer stands
            // for no vertices.
            EXPECT_EQ(uint32_t(batch.count) * 4, batch.buffer ? batch.buffer->vertices.count() : 0u);
            for (int q = 0; q < batch.count; ++q)
                EXPECT_EQ(s == 0 ? 0xffffffffu : 0xff0000ffu, quad_of(text.slots[s], uint32_t(q)).colour);
        }
    }
}

TEST_F(mm_render_text_test, a_missing_glyph_prints_its_code_and_shows_the_fonts_x)
{
    // The bytes E2 82 AC are code 8364. The 'b' is a separate literal because a hex escape takes
    // all hex digits that follow, and would swallow it. Without an 'X' the missing glyph takes
    // neither a quad nor any width, so two glyphs give 0.5. The message is repeated for each
    // occurrence.
    struct {
        const char* name;
        int slot;
        std::string text;
        std::string printed;
        int quads;
        float width;
    } cases[] = {
        {"euro sign in a font with X", 0, "a\xE2\x82\xAC" "b", "mm_render_text: missing glyph 8364\n", 3, 0.75f},
        {"euro sign in a font without X", 1, "a\xE2\x82\xAC" "b", "mm_render_text: missing glyph 8364\n", 2, 0.5f},
        {"a line feed is not missing", 0, "a\n", "", 1, 0.25f},
        {"every occurrence", 1, "\t\t", "mm_render_text: missing glyph 9\nmm_render_text: missing glyph 9\n", 0, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mm_render_text text;
        text.add_slot(&fonts[c.slot].font, 0xffffffffu, 0.0625f);
        EXPECT_EQ(c.printed, lay_out(text, c.text));
        EXPECT_EQ(c.quads, text.slots[0].batch.count);
        EXPECT_FLOAT_EQ(c.width, text.width);
    }
    // The stand-in is the font's own 'X' glyph.
    mm_render_text text;
    text.add_slot(&fonts[0].font, 0xffffffffu, 0.0625f);
    lay_out(text, "\xE2\x82\xAC");
    // Equal texture coordinates identify the glyph, as no other code shares this cell: 'X' is at
    // index 50, so column 2 and row 6, which puts u_left at 16 / 64 = 0.25.
    EXPECT_FLOAT_EQ(fonts[0].font.find_glyph('X')->u_left, quad_of(text.slots[0], 0).u_left);
    EXPECT_FLOAT_EQ(fonts[0].font.find_glyph('X')->v_top, quad_of(text.slots[0], 0).v_top);
}

TEST_F(mm_render_text_test, the_decoder_stops_at_the_end_of_a_cut_sequence)
{
    // The printed code shows which bits were read. F0 9F alone gives 31 * 4096 = 126976; reading
    // on past the end would give 128513, as in the complete case. A stray BF is taken as the lead
    // of a two-byte sequence: its low five bits, 31 * 64, give 1984.
    struct {
        const char* name;
        std::string full; // the bytes in the buffer
        uint32_t length; // the string's length
        std::string printed;
    } cases[] = {
        // The bytes past the end are still in the buffer; they must read as 0.
        {"four bytes cut after two", "\xF0\x9F\x98\x81", 2, "mm_render_text: missing glyph 126976\n"},
        {"three bytes cut after one", "\xE2\x82\xAC", 1, "mm_render_text: missing glyph 8192\n"},
        {"two bytes cut after one", "\xC3\xA9", 1, "mm_render_text: missing glyph 192\n"},
        {"stray continuation byte last", "a\xBF", 2, "mm_render_text: missing glyph 1984\n"},
        {"complete four bytes", "\xF0\x9F\x98\x81", 4, "mm_render_text: missing glyph 128513\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mm_render_text text;
        // Font b has no 'X', so the message is the only trace a missing glyph leaves.
        text.add_slot(&fonts[1].font, 0xffffffffu, 0.0625f);
        mm_string s(c.full.c_str());
        // Shortening a string built from all the bytes is what leaves the cut ones behind its end;
        // building it from the short text would not test this.
        s.resize(c.length);
        testing::internal::CaptureStdout();
        text.set_text(&context, s);
        EXPECT_EQ(c.printed, testing::internal::GetCapturedStdout());
    }
}

TEST_F(mm_render_text_test, colour_changes_rewrite_every_vertex_and_queue_the_buffers)
{
    mm_render_text text;
    fill_slots(text);
    lay_out(text, "ab<1>cd");
    // Emptied so that the counts below come from the colour changes alone.
    context.resource_queue.pending_updates.remove_all();

    text.set_alpha(&context, 0x40);
    // Only the top byte changes, so each slot keeps its own red, green and blue.
    EXPECT_EQ(0x40ffffffu, quad_of(text.slots[0], 1).colour);
    EXPECT_EQ(0x400000ffu, quad_of(text.slots[1], 1).colour);
    EXPECT_EQ(2u, context.resource_queue.pending_updates.count());

    text.set_color(&context, 0xff7f7f7fu);
    for (int s = 0; s < 2; ++s) {
        mm_vertex_array& v = text.slots[s].batch.buffer->vertices;
        for (uint32_t i = 0; i < v.count(); ++i)
            EXPECT_EQ(0x7f, mm_vertex_attribute(v, i, MM_ATTRIBUTE_COLOR)[0]) << "slot " << s << " vertex " << i;
    }
    // Two more on top of the two from set_alpha: a buffer already waiting is queued again.
    EXPECT_EQ(4u, context.resource_queue.pending_updates.count());
    EXPECT_EQ(0xff0000ffu, text.slots[1].color) << "slot colours stay for the next layout";

    lay_out(text, "ab<1>cd");
    // A new layout builds its vertices from the slots' colours, so earlier calls to set_alpha and
    // set_color no longer show and have to be repeated after set_text.
    EXPECT_EQ(0xff0000ffu, quad_of(text.slots[1], 0).colour);
}

TEST_F(mm_render_text_test, a_text_without_glyphs_gives_back_its_buffers)
{
    mm_render_text text;
    fill_slots(text);
    lay_out(text, "a<1>b");
    ASSERT_NE(nullptr, text.slots[1].batch.buffer);
    // A line feed alone makes two lines without items, so the width is 0 while the height is 2 *
    // 0.625 = 1.25.
    lay_out(text, "\n");
    EXPECT_EQ(nullptr, text.slots[0].batch.buffer);
    EXPECT_EQ(nullptr, text.slots[1].batch.buffer);
    EXPECT_FLOAT_EQ(0.0f, text.width);
    EXPECT_FLOAT_EQ(1.25f, text.height) << "both empty lines count";
    // Nothing to colour and nothing to queue.
    text.set_alpha(&context, 0);
    // Nothing empties the list in this test, so the zero also tells that the two layouts left no
    // update pending, not even for the buffers given back.
    EXPECT_EQ(0u, context.resource_queue.pending_updates.count());
}

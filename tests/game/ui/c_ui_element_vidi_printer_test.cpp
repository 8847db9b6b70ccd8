/*
 * Drives a five-line text printer through its typing, scrolling and wrapping, one update at a
 * time. Text given to add_line is split into queued lines that carry their own slot markup; update
 * then waits out a pause, reveals the bottom line byte by byte and scrolls it up when the next one
 * begins. The five line elements are reused in rotation, with index 0 at the bottom, so a pointer
 * to a line keeps its text while its index changes. The expected numbers count updates exactly, so
 * changes to the pause, the pace or the glide speed show up here.
 */
#include "game/ui/c_ui_element_vidi_printer.h"

#include "tests/engine/ui/mm_ui_widget_fixture.h"
#include "engine/ui/mm_ui_element_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class c_ui_element_vidi_printer_test : public mm_ui_widget_test {
protected:
    void SetUp() override
    {
        // The base fixture comes first because loading the two extra fonts uses its context.
        mm_ui_widget_test::SetUp();
        bold.load(context, "fonts/bold.fnt", mm_test_font_text(mm_test_latin_codes()));
        italic.load(context, "fonts/italic.fnt", mm_test_font_text(mm_test_latin_codes()));
    }

    c_ui_element_vidi_printer* make(float width = 1.4f, bool centred = false)
    {
        // The caller owns the printer and wraps it in a unique_ptr. The fonts are passed as bold,
        // regular, italic, which is not the order of the slots: slots 0 and 2 use the regular
        // font, 1 the bold and 3 the italic.
        return new c_ui_element_vidi_printer(0.0f, 0.65f, width, 0.5f, &context, &bold.font, &font.font,
                                             &italic.font, centred);
    }

    static std::vector<std::string> queued(const c_ui_element_vidi_printer& printer)
    {
        std::vector<std::string> out;
        // The list is walked from its head, so the result is in the order in which the lines will
        // be typed.
        for (auto* n = printer.queue.head(); n; n = n->next)
            out.push_back(std::string(n->payload.data(), n->payload.length()));
        return out;
    }

    // The glyphs line slot k draws: its shown count, at most what was laid out.
    static int visible(const c_ui_element_vidi_printer& printer, int k)
    {
        const mm_ui_element_text* line = printer.lines[k];
        int glyphs = 0;
        for (int s = 0; s < line->text.slot_count; ++s)
            glyphs += line->text.slots[s].batch.count;
        // The shown count also runs over markup such as <0>, so it can exceed the number of glyphs
        // laid out and has to be capped by it.
        return line->shown_count < glyphs ? line->shown_count : glyphs;
    }

    mm_test_font bold;
    mm_test_font italic;
};

float slot_y(int k)
{
    // Slots are 0.12 apart, from -0.30 for the bottom slot 0 to 0.18 for slot 4.
    return (float(k) - 2.5f) * 0.12f;
}

} // namespace

TEST_F(c_ui_element_vidi_printer_test, five_lines_of_four_slots_stacked_from_the_bottom)
{
    for (bool centred : {false, true}) {
        SCOPED_TRACE(centred ? "centred" : "from the left");
        std::unique_ptr<c_ui_element_vidi_printer> printer(make(1.4f, centred));
        EXPECT_EQ(5u, printer->children.count());
        for (int k = 0; k < 5; ++k) {
            SCOPED_TRACE(testing::Message() << "slot " << k);
            const mm_ui_element_text* line = printer->lines[k];
            EXPECT_FLOAT_EQ(slot_y(k), line->y);
            // Lines that start at the left begin at minus half the width, -1.4 / 2 = -0.7, while
            // centred ones are anchored at 0.
            EXPECT_FLOAT_EQ(centred ? 0.0f : -0.7f, line->x);
            EXPECT_FLOAT_EQ(1.4f, line->width);
            EXPECT_EQ(centred ? 1 : 0, line->text.anchor);
            EXPECT_FLOAT_EQ(10 * 0.0012f * 2.3f, line->text.line_height);
            ASSERT_EQ(4, line->text.slot_count);
            EXPECT_EQ(&font.font, line->text.slots[0].font);
            EXPECT_EQ(&bold.font, line->text.slots[1].font);
            EXPECT_EQ(&font.font, line->text.slots[2].font);
            EXPECT_EQ(&italic.font, line->text.slots[3].font);
            EXPECT_EQ(0xfffce07eu, line->text.slots[2].color);
            for (int s = 0; s < 4; ++s)
                EXPECT_FLOAT_EQ(0.00135f, line->text.slots[s].scale);
            EXPECT_EQ(12, line->text.slots[0].batch.count) << "\"vidi printer\"";
        }
        // The initial text in the lines is already complete and not queued, so a new printer
        // counts as idle.
        EXPECT_FALSE(printer->is_typing());
    }
}

TEST_F(c_ui_element_vidi_printer_test, each_line_carries_the_markup_of_its_own_slots)
{
    struct {
        const char* name;
        float width;
        const char* text;
        // Each queued line has to name its slot again, because it is typed on its own: after the
        // line feed "cd" is still in slot 2 and so becomes <2>cd. A lone letter of slot 0 gets no
        // tag, and a final line feed leaves an empty line. Wrapping breaks after a space, which
        // stays on the upper line.
        std::vector<std::string> lines;
    } cases[] = {
        {"plain", 1.4f, "abcde", {"<0>abcde"}},
        {"slot changes", 1.4f, "a<2>bc<1>d", {"<0>a<2>bc<1>d"}},
        {"one letter of slot 0", 1.4f, "x", {"x"}},
        {"one letter of another slot", 1.4f, "<3>x", {"<3>x"}},
        {"line feeds", 1.4f, "<2>ab\ncd\n", {"<2>ab", "<2>cd", ""}},
        // 4 pixels x 0.00135 a glyph: seven to a line 0.04 wide.
        {"wrapped at the width", 0.04f, "<1>Name: <0>hello there", {"<1>Name: ", "<0>hello ", "<0>there"}},
        {"multi-byte characters", 1.4f, "\xC3\xA9t\xC3\xA9", {"<0>\xC3\xA9t\xC3\xA9"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<c_ui_element_vidi_printer> printer(make(c.width));
        // Whatever add_line prints to standard output is caught and dropped, which keeps it out of
        // the test's own output.
        testing::internal::CaptureStdout();
        printer->add_line(&context, c.text);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.lines, queued(*printer));
        EXPECT_TRUE(printer->is_typing());
    }
}

TEST_F(c_ui_element_vidi_printer_test, a_line_types_one_letter_every_second_step_after_a_pause)
{
    std::unique_ptr<c_ui_element_vidi_printer> printer(make());
    printer->add_line(&context, "abcde");
    EXPECT_EQ(10, printer->delay);
    EXPECT_EQ(0, printer->lines[0]->char_count) << "the new bottom line starts empty";
    // Letters shown after each update; the queued text is "<0>abcde", eight
    // bytes, and the reveal counts bytes.
    const int shown[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 5, 5, 5, 5, 5};
    for (int step = 0; step < 25; ++step) {
        SCOPED_TRACE(testing::Message() << "update " << step + 1);
        // This is asked before the update, so the printer must still be typing ahead of the 25th,
        // even though no new letter has appeared since the 19th.
        EXPECT_TRUE(printer->is_typing());
        printer->update(&context, 0);
        EXPECT_EQ(shown[step], visible(*printer, 0));
    }
    EXPECT_FALSE(printer->is_typing());
    EXPECT_EQ(printer->lines[0]->char_count, printer->lines[0]->shown_count);
    EXPECT_EQ(0, printer->typed_count);
}

TEST_F(c_ui_element_vidi_printer_test, finished_lines_scroll_up_and_glide_to_their_slot)
{
    std::unique_ptr<c_ui_element_vidi_printer> printer(make());
    mm_ui_element_text* top = printer->lines[4];
    printer->add_line(&context, "ab\ncd");
    EXPECT_EQ(top, printer->lines[0]) << "the top line comes round to the bottom";
    mm_ui_element_text* first = printer->lines[0];
    printer->update(&context, 0);
    EXPECT_EQ(slot_y(0), first->y) << "and jumps straight there";
    // The line now in slot 4 came from slot 3, 0.12 lower, and rises 0.01 an update, so 0.11 is
    // left after the first.
    EXPECT_NEAR(slot_y(4) - 0.11f, printer->lines[4]->y, 1e-5f) << "the others glide up";

    // 10 steps of pause, then "<0>ab" in five typing steps every second step.
    for (int step = 1; step < 18; ++step)
        printer->update(&context, 0);
    EXPECT_EQ(first, printer->lines[0]);
    // This is the 19th update: the five bytes of "<0>ab" appear at updates 11, 13, 15, 17 and 19.
    // The same update finishes the line, scrolls it, restarts the pause and lifts it by the first
    // 0.01.
    printer->update(&context, 0);
    ASSERT_EQ(first, printer->lines[1]) << "the finished line scrolled up";
    EXPECT_EQ(2, first->text.slots[0].batch.count);
    EXPECT_EQ(10, printer->delay);
    EXPECT_NEAR(slot_y(0) + 0.01f, first->y, 1e-5f);
    EXPECT_EQ(0, printer->lines[0]->char_count);

    for (int step = 0; step < 10; ++step) {
        printer->update(&context, 0);
        EXPECT_EQ(0, visible(*printer, 0)) << "pause before the second line";
    }
    EXPECT_NEAR(slot_y(0) + 0.11f, first->y, 1e-5f);
    printer->update(&context, 0);
    EXPECT_EQ(1, visible(*printer, 0));
    // The twelve updates so far have added up 0.12 in rounded steps; one more has to leave the
    // line at the exact slot value, as the comparison allows no tolerance.
    printer->update(&context, 0);
    EXPECT_EQ(slot_y(1), first->y) << "settled exactly on its slot";
    for (int k = 2; k < 5; ++k)
        EXPECT_EQ(slot_y(k), printer->lines[k]->y);
}

TEST_F(c_ui_element_vidi_printer_test, fast_pace_types_three_a_step_and_add_line_greys_the_rest)
{
    std::unique_ptr<c_ui_element_vidi_printer> printer(make());
    printer->add_line(&context, "abcdef");
    printer->pace = 0;
    // Clearing the delay skips the opening pause, so the first update types at once.
    printer->delay = 0;
    printer->update(&context, 0);
    EXPECT_EQ(3, visible(*printer, 0));
    printer->update(&context, 0);
    EXPECT_EQ(6, visible(*printer, 0));
    printer->update(&context, 0);
    // At three bytes an update the nine bytes take three updates, although the six letters were
    // all visible after two.
    EXPECT_FALSE(printer->is_typing()) << "\"<0>abcdef\" is nine bytes";
    const mm_render_buffer* typed = printer->lines[0]->text.slots[0].batch.buffer;
    EXPECT_EQ(0xff, mm_vertex_attribute(const_cast<mm_render_buffer*>(typed)->vertices, 0, MM_ATTRIBUTE_COLOR)[0]);

    printer->add_line(&context, "gh");
    EXPECT_EQ(1, printer->pace) << "a new line types at normal pace";
    // With nothing being typed, add_line scrolls at once, so the finished line is found at index 1
    // before any further update. Its glyphs are recoloured in the vertices, from 0xff to 0x7f in
    // the first colour byte.
    mm_render_buffer* greyed = printer->lines[1]->text.slots[0].batch.buffer;
    ASSERT_NE(nullptr, greyed);
    for (uint32_t v = 0; v < greyed->vertices.count(); ++v)
        ASSERT_EQ(0x7f, mm_vertex_attribute(greyed->vertices, v, MM_ATTRIBUTE_COLOR)[0]) << "vertex " << v;

    printer->clear(&context);
    EXPECT_FALSE(printer->is_typing());
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(0, printer->lines[k]->char_count);
}

// The lines that wrapping makes of one text stand one line height of font B
// apart; separate texts, and a line after a line feed, a slot step apart.
TEST_F(c_ui_element_vidi_printer_test, wrapped_lines_of_one_text_stand_one_line_height_apart)
{
    // 4 pixels x 0.00135 a glyph: seven to a line 0.04 wide.
    std::unique_ptr<c_ui_element_vidi_printer> printer(make(0.04f));
    auto type_and_settle = [&] {
        // The limit of 1000 ends the loop even if typing never finishes. The hundred updates after
        // it let the glides run out, at 0.01 an update.
        for (int step = 0; step < 1000 && printer->is_typing(); ++step)
            printer->update(&context, 0);
        for (int step = 0; step < 100; ++step)
            printer->update(&context, 0);
    };
    printer->add_line(&context, "ab\ncd");
    type_and_settle();
    printer->add_line(&context, "<1>Name: <0>hello there");
    type_and_settle();

    // Two spacings are mixed here: 10 x 0.00135 = 0.0135 between wrapped lines, and the far wider
    // 0.12 between separate ones.
    const float line_height = 10 * 0.00135f;
    const float step = 0.12f;
    const struct {
        const char* text;
        float y;
    } slots[] = {
        {"<0>there", slot_y(0)},
        {"<0>hello ", slot_y(0) + line_height},
        {"<1>Name: ", slot_y(0) + 2 * line_height},
        {"<0>cd", slot_y(0) + 2 * line_height + step},
        {"<0>ab", slot_y(0) + 2 * line_height + 2 * step},
    };
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(slots[k].text);
        // The character count includes the markup, so "<0>there" counts as eight.
        EXPECT_EQ(mm_ui_element_text::count_code_points(slots[k].text), printer->lines[k]->char_count);
        EXPECT_NEAR(slots[k].y, printer->lines[k]->y, 1e-5f);
    }
}

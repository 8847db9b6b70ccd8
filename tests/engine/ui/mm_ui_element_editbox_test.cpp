/*
 * Checks a text box: clicks give and take focus, characters and keys edit the value while it is
 * focused, and a label shows the value or, if that is too wide, its end. The sequence test
 * compares value, focus and background after every step, and the other tests look at the label
 * that must follow each edit. Input methods change the text only after a press has given focus,
 * whereas set_text works without it. The last test switches the global right_to_left and has to
 * restore it for the tests that run afterwards.
 */
#include "engine/ui/mm_ui_element_editbox.h"
#include "tests/engine/ui/mm_ui_widget_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mm_ui_element_editbox_test = mm_ui_widget_test;

const int KEY_ENTER = 257;
const int KEY_BACKSPACE = 259;
// Acts like Backspace in the table, taking the last byte: "abc\n" becomes "abc".
const int KEY_DELETE = 261;
// Background without focus.
const uint32_t GREY = 0xff3f3f3fu;
// Background with focus.
const uint32_t VIOLET = 0xffc07fc0u;

// One input and the box's state right after it. The value is compared byte by byte, so it may hold
// bytes that are not valid text.
struct edit_step {
    mm_ui_step step;
    bool handled;
    bool focused; // also the background colour
    std::string value;
};

} // namespace

TEST_F(mm_ui_element_editbox_test, event_sequences)
{
    // A press inside a focused box drops the focus and is not handled, so clicks in place
    // alternate. While focused, any key going down is taken, even 65, which adds no text: letters
    // arrive through mm_ui_char. Only a key-down step edits, so the repeat of Backspace removes
    // nothing. A character is cut to its low byte, so 0x20AC is stored as 0xAC, and one Backspace
    // removes just that byte.
    const struct {
        const char* name;
        std::string initial;
        std::vector<edit_step> steps;
    } cases[] = {
        {"any click takes the focus away, the next one inside gives it back",
         "ab",
         {{mm_ui_press(0.0f, 0.0f), true, true, "ab"},
          {mm_ui_press(0.0f, 0.0f), false, false, "ab"},
          {mm_ui_press(0.0f, 0.0f), true, true, "ab"},
          {mm_ui_press(3.0f, 0.0f), false, false, "ab"},
          {mm_ui_press(3.0f, 0.0f), false, false, "ab"}}},
        {"text changes only while focused",
         "ab",
         {{mm_ui_char('c'), false, false, "ab"},
          {mm_ui_key(KEY_BACKSPACE, 1), false, false, "ab"},
          {mm_ui_press(0.0f, 0.0f), true, true, "ab"},
          {mm_ui_char('c'), false, true, "abc"},
          {mm_ui_key(KEY_ENTER, 1), true, true, "abc\n"},
          {mm_ui_key(KEY_DELETE, 1), true, true, "abc"},
          {mm_ui_key(KEY_BACKSPACE, 0), false, true, "abc"},
          {mm_ui_key(KEY_BACKSPACE, 2), false, true, "abc"},
          {mm_ui_key(65, 1), true, true, "abc"}}},
        {"backspace on an empty box is still taken", "", {{mm_ui_press(0, 0), true, true, ""},
                                                          {mm_ui_key(KEY_BACKSPACE, 1), true, true, ""}}},
        {"characters go in as one byte each and come out one byte at a time",
         "",
         {{mm_ui_press(0, 0), true, true, ""},
          {mm_ui_char(0xE9), false, true, "\xE9"},
          {mm_ui_char(0x20AC), false, true, "\xE9\xAC"},
          {mm_ui_key(KEY_BACKSPACE, 1), true, true, "\xE9"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mm_ui_element_editbox box(0.0f, 0.0f, 1.0f, 0.2f, &context, &material, &font.font, c.initial.c_str());
        EXPECT_EQ(GREY, mm_ui_vertex_color(box.quad));
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "step " << i);
            const edit_step& s = c.steps[i];
            testing::internal::CaptureStdout(); // bytes without a glyph are reported
            EXPECT_EQ(s.handled, play(box, s.step));
            // The text is dropped, but the call is needed: Google Test allows one stdout capture
            // at a time and the next step starts another.
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(s.focused, box.focused);
            EXPECT_EQ(s.focused ? VIOLET : GREY, mm_ui_vertex_color(box.quad));
            // Built with an explicit length, so the comparison covers the whole value and does not
            // stop at a terminator.
            EXPECT_EQ(s.value, std::string(box.value.data(), box.value.length()));
            EXPECT_TRUE(take_events().empty());
        }
    }
}

TEST_F(mm_ui_element_editbox_test, the_label_follows_the_value)
{
    mm_ui_element_editbox box(0.0f, 0.0f, 1.0f, 0.2f, &context, &material, &font.font, "ab");
    EXPECT_EQ(4, box.label.anchor);
    EXPECT_EQ(2, box.label.slots[0].batch.count);
    box.set_text(&context, "abcd");
    EXPECT_STREQ("abcd", box.value.data());
    EXPECT_EQ(4, box.label.slots[0].batch.count);
    // Gives the box focus; without it the character and the key below would be ignored.
    box.on_mouse_press(&context, &events, 0.0f, 0.0f);
    box.on_char(&context, &events, 'e');
    EXPECT_EQ(5, box.label.slots[0].batch.count);
    box.on_key(&context, &events, KEY_ENTER, 1);
    // Two lines of 10 pixels at 0.0012 units a pixel give 0.024.
    EXPECT_FLOAT_EQ(2 * 10 * 0.0012f, box.label.height) << "a line feed makes a second line";
}

// A value too wide for the box shows its end, as many whole characters as
// fit, against the right side (the left while text runs right to left): the
// label stays inside the box and what is typed stays in view. Glyphs of the
// fixture's font advance 4 pixels, 0.0048 at the label's scale; the box is
// 0.05 wide and keeps its label 0.004 in from either side.
TEST_F(mm_ui_element_editbox_test, a_wide_value_shows_its_end_inside_the_box)
{
    const float box_width = 0.05f;
    const float margin = 0.004f;
    const float advance = 4 * 0.0012f;
    // The label has 0.05 - 2 x 0.004 = 0.042 units of room, and 0.042 / 0.0048 = 8.75, so eight
    // whole glyphs fit. Nine characters therefore start at index 1 and twenty at index 12. A value
    // that fits is centred, so eight glyphs begin at -4 advances. A longer one ends at the right
    // margin and begins at 0.025 - 0.004 - 0.0384 = -0.0174.
    const struct {
        const char* value;
        bool from_right;
        uint32_t shown_from;
        uint32_t glyphs;
        float left; // of the drawn label, from the box's centre
    } cases[] = {
        {"ab", false, 0, 2, -advance},
        {"abcdefgh", false, 0, 8, -4 * advance},
        {"abcdefghi", false, 1, 8, box_width / 2.0f - margin - 8 * advance},
        {"abcdefghijklmnopqrst", false, 12, 8, box_width / 2.0f - margin - 8 * advance},
        {"abcdefghijklmnopqrst", true, 12, 8, -box_width / 2.0f + margin},
        {"", false, 0, 0, 0.0f},
    };
    // The flag is shared by the whole program, so its value is kept and put back after the loop.
    // An ASSERT inside the loop would return early and skip that; the checks there are EXPECTs.
    const bool saved = right_to_left;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        right_to_left = c.from_right;
        mm_ui_element_editbox box(0.0f, 0.0f, box_width, 0.2f, &context, &material, &font.font, "");
        box.set_text(&context, c.value);
        EXPECT_STREQ(c.value, box.value.data());
        EXPECT_EQ(c.shown_from, box.shown_from);
        EXPECT_EQ(int(c.glyphs), box.label.slots[0].batch.count);
        // label_x is the label's centre, so half the width leads to its left edge.
        const float left = box.label_x - box.label.width / 2.0f;
        // The tolerance absorbs rounding from adding up the glyph widths.
        EXPECT_NEAR(c.left, left, 1e-6f);
        EXPECT_GE(left, -box_width / 2.0f);
        EXPECT_LE(left + box.label.width, box_width / 2.0f);
    }
    right_to_left = saved;

    // Typing on keeps the last character typed in view; Backspace brings
    // the front back.
    mm_ui_element_editbox box(0.0f, 0.0f, box_width, 0.2f, &context, &material, &font.font, "abcdefgh");
    box.on_mouse_press(&context, &events, 0.0f, 0.0f);
    box.on_char(&context, &events, 'z');
    // The ninth character does not fit, so the first one drops out of view.
    EXPECT_EQ(1u, box.shown_from);
    box.on_key(&context, &events, KEY_BACKSPACE, 1);
    EXPECT_EQ(0u, box.shown_from);
    // With eight characters left the value fits again, and the label returns to the centre.
    EXPECT_FLOAT_EQ(0.0f, box.label_x);
}

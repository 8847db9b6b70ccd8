#include "engine/ui/mm_ui_element_editbox.h"
#include "tests/engine/ui/mm_ui_widget_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mm_ui_element_editbox_test = mm_ui_widget_test;

const int KEY_ENTER = 257;
const int KEY_BACKSPACE = 259;
const int KEY_DELETE = 261;
const uint32_t GREY = 0xff3f3f3fu;
const uint32_t VIOLET = 0xffc07fc0u;

struct edit_step {
    mm_ui_step step;
    bool handled;
    bool focused; // also the background colour
    std::string value;
};

} // namespace

TEST_F(mm_ui_element_editbox_test, event_sequences)
{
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
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(s.focused, box.focused);
            EXPECT_EQ(s.focused ? VIOLET : GREY, mm_ui_vertex_color(box.quad));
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
    box.on_mouse_press(&context, &events, 0.0f, 0.0f);
    box.on_char(&context, &events, 'e');
    EXPECT_EQ(5, box.label.slots[0].batch.count);
    box.on_key(&context, &events, KEY_ENTER, 1);
    EXPECT_FLOAT_EQ(2 * 10 * 0.0012f, box.label.height) << "a line feed makes a second line";
}

// A value too wide for the box starts at the box's left edge and runs on to
// the right, so it never covers what lies left of the box.
TEST_F(mm_ui_element_editbox_test, a_wide_value_starts_at_the_left_edge)
{
    const float box_width = 0.05f;
    const struct {
        const char* value;
        float left; // of the drawn label, from the box's centre
    } cases[] = {
        {"ab", -2 * 4 * 0.0012f / 2.0f},
        {"abcdefghij", -10 * 4 * 0.0012f / 2.0f},
        {"abcdefghijk", -box_width / 2.0f},
        {"abcdefghijklmnopqrst", -box_width / 2.0f},
        {"", 0.0f},
    };
    mm_ui_element_editbox box(0.0f, 0.0f, box_width, 0.2f, &context, &material, &font.font, "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        box.set_text(&context, c.value);
        EXPECT_NEAR(c.left, box.label_x - box.label.width / 2.0f, 1e-6f);
    }
}

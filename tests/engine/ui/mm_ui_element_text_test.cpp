/*
 * Checks that a text element counts characters by their UTF-8 lead bytes, at construction and
 * again after each new text, and that setting a text shows all of it.
 */
#include "engine/ui/mm_ui_element_text.h"
#include "tests/engine/ui/mm_ui_widget_fixture.h"

#include <gtest/gtest.h>

namespace {

using mm_ui_element_text_test = mm_ui_widget_test;

} // namespace

TEST_F(mm_ui_element_text_test, counts_code_points_by_their_lead_bytes)
{
    mm_ui_element_text element(0.0f, 0.0f, 0.5f, 0.1f, &context, &font.font, "ab");
    EXPECT_EQ(4, element.text.anchor);
    EXPECT_FLOAT_EQ(0.5f, element.text.max_width);
    EXPECT_FLOAT_EQ(0.0012f, element.text.slots[0].scale);
    EXPECT_EQ(2, element.char_count);
    EXPECT_EQ(2, element.shown_count);

    struct {
        const char* name;
        const char* text;
        int count;
    } cases[] = {
        {"markup and line feeds count", "<1>a\nb", 6},
        {"one to four bytes", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x81", 4},
        {"a cut sequence counts once", "a\xF0\x9F", 2},
        {"empty", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No row expects 1, so a set_text that left shown_count alone would fail. In the second
        // row 1 + 2 + 3 + 4 = 10 bytes make 4 characters.
        element.shown_count = 1;
        testing::internal::CaptureStdout();
        element.set_text(&context, c.text);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.count, element.char_count);
        EXPECT_EQ(c.count, element.shown_count);
    }
}

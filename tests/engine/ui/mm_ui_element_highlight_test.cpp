/*
 * Checks a highlight frame that sits on a target element, pulses its opacity and can be moved to
 * another element. Pulsing rewrites only the alpha of the quad's vertices and uploads it. Moving
 * looks the new target up in a list of button records like the one collect_buttons fills.
 */
#include "engine/ui/mm_ui_button_position.h"
#include "engine/ui/mm_ui_element_highlight.h"
#include "tests/engine/ui/mm_ui_widget_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using mm_ui_element_highlight_test = mm_ui_widget_test;

// Alpha is the top byte of the packed colour.
uint32_t alpha_of(const mm_ui_element_highlight& highlight)
{
    return mm_ui_vertex_color(highlight.quad, 1) >> 24;
}

} // namespace

TEST_F(mm_ui_element_highlight_test, pulse_runs_the_alpha_between_127_and_255)
{
    mm_ui_element target;
    target.x = 0.3f;
    target.y = -0.2f;
    mm_ui_element_highlight highlight(0.3f, 0.2f, &target, &context, &material);
    EXPECT_EQ(0.3f, highlight.x);
    EXPECT_EQ(-0.2f, highlight.y);
    EXPECT_EQ(&target, highlight.target);
    EXPECT_EQ(0xffffffffu, mm_ui_vertex_color(highlight.quad));
    take_updates();

    highlight.pulse(&context);
    EXPECT_EQ(254u, alpha_of(highlight));
    EXPECT_EQ(0xffffffu, mm_ui_vertex_color(highlight.quad, 3) & 0xffffffu);
    EXPECT_EQ(1u, take_updates());
    uint32_t lowest = 255;
    uint32_t highest = 0;
    int lowest_at = 0;
    // Starts at 2 because one pulse has already run, so i is the number of pulses so far. Going on
    // to 126 covers two periods of 62.8 steps. The strict comparison below keeps the first step
    // that reaches the minimum.
    for (int i = 2; i <= 126; ++i) {
        highlight.pulse(&context);
        if (alpha_of(highlight) < lowest) {
            lowest = alpha_of(highlight);
            lowest_at = i;
        }
        highest = std::max(highest, alpha_of(highlight));
    }
    EXPECT_EQ(127u, lowest);
    EXPECT_EQ(31, lowest_at) << "half of the 62.8-step period";
    EXPECT_GE(highest, 254u);
    EXPECT_LE(highest, 255u);
}

TEST_F(mm_ui_element_highlight_test, move_to_takes_the_last_record_of_the_element)
{
    mm_ui_element a;
    mm_ui_element b;
    mm_ui_element_highlight highlight(0.3f, 0.2f, &a, &context, &material);
    mm_paged_array<mm_ui_button_position*> list;
    // The 9s fill the record's first coordinate pair, which the highlight must not use; it takes
    // the second, local pair.
    list.add(new mm_ui_button_position{&b, 9.0f, 9.0f, 0.5f, 0.5f});
    list.add(new mm_ui_button_position{&a, 9.0f, 9.0f, 0.1f, 0.2f});
    list.add(new mm_ui_button_position{&a, 9.0f, 9.0f, 0.3f, 0.4f});

    highlight.move_to(&b, &list);
    EXPECT_EQ(&b, highlight.target);
    EXPECT_EQ(0.5f, highlight.x);
    highlight.move_to(&a, &list);
    EXPECT_EQ(0.3f, highlight.x);
    EXPECT_EQ(0.4f, highlight.y);

    mm_ui_element absent;
    highlight.move_to(&absent, &list);
    // The target changes even though no record gives it a position.
    EXPECT_EQ(&absent, highlight.target);
    EXPECT_EQ(0.3f, highlight.x) << "no record: the frame stays";
    list.delete_all();
}

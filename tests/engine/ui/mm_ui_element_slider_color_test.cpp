/*
 * Checks a composite of a caption and four sliders that edits a colour and an intensity.
 * set_values spreads the numbers over the sliders and get_values reads them back, with intensity
 * stored on a curved scale. Mouse input given to the composite is passed to the row under the
 * pointer, and that slider posts the shared event id.
 */
#include "engine/ui/mm_ui_element_slider.h"
#include "engine/ui/mm_ui_element_slider_color.h"
#include "engine/ui/mm_ui_element_text.h"
#include "tests/engine/ui/mm_ui_widget_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using mm_ui_element_slider_color_test = mm_ui_widget_test;

const int EVENT_ID = 46;
const float STEP = 0.04f;

} // namespace

TEST_F(mm_ui_element_slider_color_test, values_round_trip_through_the_sliders)
{
    // The intensity slider holds the square root of intensity / 10: 2.5 gives sqrt(0.25) = 0.5,
    // and 8 gives sqrt(0.8) = 0.894. Reading back squares it, 10 x 0.5 x 0.5 = 2.5. A negative
    // intensity becomes 0, so it does not survive the round trip.
    const struct {
        const char* name;
        mm_vec3 colour;
        float intensity;
        float slider; // the intensity slider's value
        float intensity_back;
    } cases[] = {
        {"intensity 2.5 is the slider's middle", {0.25f, 0.5f, 0.75f}, 2.5f, 0.5f, 2.5f},
        {"full scale", {0.0f, 0.0f, 0.0f}, 10.0f, 1.0f, 10.0f},
        {"colours above 1 pass unclamped", {1.5f, 2.0f, 0.0f}, 8.0f, 0.8944272f, 8.0f},
        {"a negative intensity shows as 0", {1.0f, 1.0f, 1.0f}, -1.0f, 0.0f, 0.0f},
    };
    // Shared by all cases, so each set_values must fully replace the values of the case before.
    mm_ui_element_slider_color sliders(0.16f, -0.91f, 0.32f, STEP, STEP, &context, &font.font, "selected light",
                                       &material, EVENT_ID);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sliders.set_values(c.colour, c.intensity);
        EXPECT_FLOAT_EQ(c.slider, sliders.intensity->value);
        mm_vec3 colour;
        // A start value that no case expects, so an output left unwritten would show.
        float intensity = -5.0f;
        sliders.get_values(&colour, &intensity);
        EXPECT_FLOAT_EQ(c.colour.x, colour.x);
        EXPECT_FLOAT_EQ(c.colour.y, colour.y);
        EXPECT_FLOAT_EQ(c.colour.z, colour.z);
        EXPECT_NEAR(c.intensity_back, intensity, 1e-5f);
    }
}

TEST_F(mm_ui_element_slider_color_test, caption_over_four_rows_with_coloured_knobs)
{
    mm_ui_element_slider_color sliders(0.16f, -0.91f, 0.32f, STEP, STEP, &context, &font.font, "fog", &material,
                                       EVENT_ID);
    EXPECT_EQ(4, sliders.anchor);
    EXPECT_FLOAT_EQ(0.16f, sliders.x);
    EXPECT_FLOAT_EQ(-0.91f, sliders.y);
    // The caption and four sliders. They are spaced one STEP apart, from 2 STEP at the top down to
    // -2 STEP.
    ASSERT_EQ(5u, sliders.children.count());
    EXPECT_EQ(sliders.label, sliders.children.head()->payload);
    EXPECT_FLOAT_EQ(2.0f * STEP, sliders.label->y);
    EXPECT_FLOAT_EQ(8.0f * STEP, sliders.label->width);

    const struct {
        mm_ui_element_slider* slider;
        float y;
        // Red is in the low byte, so 0xff0000ff is a red knob and 0xffff0000 a blue one.
        uint32_t knob;
    } rows[] = {
        {sliders.red, STEP, 0xff0000ffu},
        {sliders.green, 0.0f, 0xff00ff00u},
        {sliders.blue, -STEP, 0xffff0000u},
        {sliders.intensity, -2.0f * STEP, 0xffffffffu},
    };
    // Skips the caption; the sliders must follow in the order of the rows.
    auto* n = sliders.children.head()->next;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.y);
        // An ASSERT, because the next line reads through n and a short list must end the test
        // here.
        ASSERT_TRUE(n);
        EXPECT_EQ(row.slider, n->payload);
        n = n->next;
        EXPECT_FLOAT_EQ(0.0f, row.slider->x);
        EXPECT_FLOAT_EQ(row.y, row.slider->y);
        EXPECT_FLOAT_EQ(0.32f, row.slider->width);
        EXPECT_FLOAT_EQ(0.04f, row.slider->height);
        EXPECT_EQ(EVENT_ID, row.slider->change_event);
        EXPECT_EQ(row.knob, mm_ui_vertex_color(row.slider->knob));
    }
}

TEST_F(mm_ui_element_slider_color_test, dragging_a_row_moves_only_that_slider_and_posts_the_event)
{
    mm_ui_element_slider_color sliders(0.0f, 0.0f, 0.32f, STEP, STEP, &context, &font.font, "ambient", &material,
                                       EVENT_ID);
    sliders.set_values({0.5f, 0.5f, 0.5f}, 2.5f);
    // A press on the intensity row (y = -2s from the composite's centre),
    // then a drag of 0.08 units: 2 x 0.08 / 0.32 = +0.5.
    EXPECT_TRUE(sliders.on_mouse_press(&context, &events, 0.0f, -2.0f * STEP));
    // The move changes the slider but is not reported as handled; only the press and the release
    // are.
    EXPECT_FALSE(sliders.on_mouse_move(&context, &events, 0.08f, -2.0f * STEP, 0.08f, 0.0f));
    EXPECT_TRUE(sliders.on_mouse_release(&context, &events, 0.08f, -2.0f * STEP));
    // A single event, from the move: press and release post none.
    EXPECT_EQ(std::vector<int>{EVENT_ID}, take_events());
    mm_vec3 colour;
    float intensity = 0.0f;
    sliders.get_values(&colour, &intensity);
    EXPECT_FLOAT_EQ(0.5f, colour.x);
    EXPECT_FLOAT_EQ(0.5f, colour.y);
    EXPECT_FLOAT_EQ(0.5f, colour.z);
    // The slider goes from 0.5 to 1, and 10 x 1 x 1 = 10.
    EXPECT_FLOAT_EQ(10.0f, intensity);
}

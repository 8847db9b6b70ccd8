/*
 * Checks a slider whose knob is dragged with the mouse to set a value from 0 to 1. A press inside
 * starts a drag, moves then change the value and post the change event, and a release ends the
 * drag. The second test checks the geometry of track and knob.
 */
#include "engine/math/mm_transform.h"
#include "engine/ui/mm_ui_element_slider.h"
#include "tests/engine/ui/mm_ui_widget_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using mm_ui_element_slider_test = mm_ui_widget_test;

const int CHANGE_ID = 7;

// One input and the slider's state after it. The value carries over from step to step within a
// case.
struct slide_step {
    mm_ui_step step;
    bool handled;
    float value;
    bool posted;
};

} // namespace

TEST_F(mm_ui_element_slider_test, event_sequences)
{
    // A move by d changes the value by 2 x d / width, so with width 1 a move of 0.125 adds 0.25
    // and one of -0.0625 takes 0.125 away. The press itself never sets the value, not even at the
    // far left edge. A release is taken anywhere while a drag is open, here at x = 2, and refused
    // once it is over.
    const struct {
        const char* name;
        std::vector<slide_step> steps;
    } cases[] = {
        {"a drag of 0.25 units moves the value by 0.25",
         {{mm_ui_press(0.0f, 0.0f), true, 0.0f, false},
          {mm_ui_move(0.125f), false, 0.25f, true},
          {mm_ui_move(-0.0625f), false, 0.125f, true},
          {mm_ui_release(2.0f, 0.0f), true, 0.125f, false},
          {mm_ui_move(0.125f), false, 0.125f, false},
          {mm_ui_release(0.0f, 0.0f), false, 0.125f, false}}},
        {"clamped, and every move posts",
         {{mm_ui_press(-0.5f, 0.0f), true, 0.0f, false},
          {mm_ui_move(-0.25f), false, 0.0f, true},
          {mm_ui_move(2.0f), false, 1.0f, true},
          {mm_ui_move(0.1f), false, 1.0f, true}}},
        {"a press outside starts nothing",
         {{mm_ui_press(0.6f, 0.0f), false, 0.0f, false}, {mm_ui_move(0.125f), false, 0.0f, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mm_ui_element_slider slider(0.0f, 0.0f, 1.0f, 0.1f, &context, &material, CHANGE_ID);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "step " << i);
            const slide_step& s = c.steps[i];
            EXPECT_EQ(s.handled, play(slider, s.step));
            EXPECT_FLOAT_EQ(s.value, slider.value);
            // A move during a drag posts even when clamping leaves the value as it was, as the
            // last step of the second case shows.
            EXPECT_EQ(s.posted ? (std::vector<int>{CHANGE_ID}) : (std::vector<int>{}), take_events());
        }
    }
}

TEST_F(mm_ui_element_slider_test, track_and_knob_are_sized_from_the_shorter_side)
{
    mm_ui_element_slider slider(0.0f, 0.0f, 1.0f, 0.2f, &context, &material, CHANGE_ID);
    // s = 0.1: the track from -0.4 to 0.4 with half-width 0.02, capped by its
    // half-width at each end; the knob 0.1 square.
    ASSERT_EQ(8u, slider.track.buffer->vertices.count());
    // The end of the track at -0.4 plus the cap of 0.02.
    EXPECT_FLOAT_EQ(-0.42f, mm_vertex_get_vec3(slider.track.buffer->vertices, 0, MM_ATTRIBUTE_POSITION).x);
    EXPECT_FLOAT_EQ(0.42f, mm_vertex_get_vec3(slider.track.buffer->vertices, 7, MM_ATTRIBUTE_POSITION).x);
    EXPECT_FLOAT_EQ(0.02f, mm_vertex_get_vec3(slider.track.buffer->vertices, 7, MM_ATTRIBUTE_POSITION).y);
    // The value is 0 here, yet the knob's vertices are centred on the origin, so its place along
    // the track is not part of them.
    EXPECT_FLOAT_EQ(-0.05f, mm_vertex_get_vec3(slider.knob.buffer->vertices, 0, MM_ATTRIBUTE_POSITION).x);
    EXPECT_FLOAT_EQ(0.05f, mm_vertex_get_vec3(slider.knob.buffer->vertices, 0, MM_ATTRIBUTE_POSITION).y);
    EXPECT_EQ(0xffffffffu, mm_ui_vertex_color(slider.track, 5));
    EXPECT_EQ(0xffffffffu, mm_ui_vertex_color(slider.knob));
    EXPECT_EQ(&material, slider.knob.material);
    EXPECT_EQ(&material, slider.track.material);
}

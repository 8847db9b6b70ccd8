/*
 * Checks that a line element is placed at the midpoint of its two end points and that its vertices
 * are laid out around that point.
 */
#include "engine/ui/mm_ui_element_line.h"
#include "tests/engine/ui/mm_ui_widget_fixture.h"

#include <gtest/gtest.h>

namespace {

using mm_ui_element_line_test = mm_ui_widget_test;

mm_vec3 corner(const mm_quad& quad, uint32_t i)
{
    return mm_vertex_get_vec3(quad.buffer->vertices, i, MM_ATTRIBUTE_POSITION);
}

} // namespace

TEST_F(mm_ui_element_line_test, centred_on_the_midpoint_and_drawn_around_it)
{
    mm_ui_element_line line(0.0f, 1.0f, 1.0f, 1.0f, 0.05f, &context, &material);
    EXPECT_FLOAT_EQ(0.5f, line.x);
    EXPECT_FLOAT_EQ(1.0f, line.y);
    // The half-width of 0.05 is added beyond both ends: 1 + 2 x 0.05 = 1.1.
    EXPECT_FLOAT_EQ(1.1f, line.width);
    EXPECT_FLOAT_EQ(0.1f, line.height);
    ASSERT_EQ(8u, line.quad.buffer->vertices.count());
    EXPECT_FLOAT_EQ(-0.55f, corner(line.quad, 0).x);
    EXPECT_FLOAT_EQ(0.55f, corner(line.quad, 7).x);
    EXPECT_FLOAT_EQ(0.05f, corner(line.quad, 7).y);
    EXPECT_EQ(0xffffffffu, mm_ui_vertex_color(line.quad, 6));
}

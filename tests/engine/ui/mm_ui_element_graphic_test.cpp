/*
 * Checks that a graphic element builds a white quad around its own centre, whatever its position,
 * and maps the image onto it.
 */
#include "engine/ui/mm_ui_element_graphic.h"
#include "tests/engine/ui/mm_ui_widget_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using mm_ui_element_graphic_test = mm_ui_widget_test;

mm_vec3 corner(const mm_quad& quad, uint32_t i)
{
    return mm_vertex_get_vec3(quad.buffer->vertices, i, MM_ATTRIBUTE_POSITION);
}

} // namespace

TEST_F(mm_ui_element_graphic_test, is_one_centred_white_quad_over_the_whole_image)
{
    mm_ui_element_graphic graphic(0.1f, 0.2f, 0.4f, 0.2f, &context, &material);
    EXPECT_EQ(4, graphic.anchor);
    EXPECT_FLOAT_EQ(-0.2f, corner(graphic.quad, 0).x);
    EXPECT_FLOAT_EQ(0.1f, corner(graphic.quad, 0).y);
    // Corner 2 lies diagonally opposite corner 0, so the two together fix the quad's size and
    // place.
    EXPECT_FLOAT_EQ(0.2f, corner(graphic.quad, 2).x);
    EXPECT_FLOAT_EQ(-0.1f, corner(graphic.quad, 2).y);
    float uv[2];
    // The attribute is an address inside the vertex data, so the two floats are copied out before
    // being compared.
    memcpy(uv, mm_vertex_attribute(graphic.quad.buffer->vertices, 0, MM_ATTRIBUTE_COORD0), sizeof uv);
    EXPECT_EQ(0.0f, uv[0]);
    EXPECT_EQ(1.0f, uv[1]);
    EXPECT_EQ(0xffffffffu, mm_ui_vertex_color(graphic.quad, 3));
}

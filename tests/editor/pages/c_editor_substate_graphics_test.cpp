#include "editor/pages/c_editor_substate_graphics.h"
#include "engine/math/mm_mat3.h"
#include "engine/math/mm_transform.h"

#include <gtest/gtest.h>

TEST(c_editor_substate_graphics, density_ramp_runs_blue_green_yellow_red)
{
    const struct {
        int32_t triangles;
        uint32_t colour;
    } cases[] = {
        {0, 0xffff0000u}, // blue
        {12, 0xfffa0400u}, // t = 0.018: 4.59 of 255 toward green, truncated
        {1000, 0xff00ff7fu}, // halfway between green and yellow
        {1900, 0xff0026ffu}, // most of the way from yellow to red
        {2000, 0xff0000ffu}, // red, without a fifth ramp entry
        {1000000, 0xff0000ffu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.triangles);
        EXPECT_EQ(c.colour, c_editor_substate_graphics::density_colour(c.triangles));
    }
}

TEST(c_editor_substate_graphics, pick_box_of_a_turned_mesh_keeps_min_below_max)
{
    mm_transform half_turn;
    half_turn.rotation = mm_mat3_rotation_y(3.14159265f);
    half_turn.position = {3.0f, 0.0f, 0.0f};
    const mm_aabb box = c_editor_substate_graphics::placed_box({-1.0f, 0.0f, -2.0f}, {1.0f, 1.0f, 2.0f}, half_turn);
    EXPECT_NEAR(2.0f, box.min.x, 1e-5f);
    EXPECT_NEAR(4.0f, box.max.x, 1e-5f);
    EXPECT_NEAR(0.0f, box.min.y, 1e-5f);
    EXPECT_NEAR(1.0f, box.max.y, 1e-5f);
    EXPECT_NEAR(-2.0f, box.min.z, 1e-5f);
    EXPECT_NEAR(2.0f, box.max.z, 1e-5f);
}

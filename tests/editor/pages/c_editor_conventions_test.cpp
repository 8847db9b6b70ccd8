/*
 * Checks the editor's pointer and ground-picking rules on plain values, with no window or scene:
 * motion summed between press and release, and a segment cut with the plane z = 0.
 */
#include "editor/pages/c_editor_conventions.h"

#include <gtest/gtest.h>

TEST(c_editor_conventions, a_release_is_a_click_up_to_15_pixels_of_motion)
{
    // Motion adds up as path length, not net displacement: 5+5+3+2 is 15, still a click, and one
    // more pixel makes 16, a drag, though the pointer ends only (3, -3) from the press.
    const struct {
        const char* name;
        int moves[3][2];
        bool click;
    } cases[] = {
        {"no motion", {{0, 0}, {0, 0}, {0, 0}}, true},
        {"15 pixels, both axes counted", {{5, -5}, {-3, 2}, {0, 0}}, true},
        {"16 pixels", {{5, -5}, {-3, 2}, {1, 0}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c_editor_conventions::click_drag pointer;
        // Motion before the press does not count against the click.
        pointer.on_motion(40, 40);
        pointer.on_press();
        EXPECT_TRUE(pointer.button_held);
        for (const auto& m : c.moves)
            pointer.on_motion(m[0], m[1]);
        EXPECT_EQ(c.click, pointer.on_release());
        EXPECT_FALSE(pointer.button_held);
    }
}

TEST(c_editor_conventions, ground_point_falls_back_to_the_origin)
{
    mm_segment toward_plane;
    toward_plane.start = {1.0f, 2.0f, -10.0f};
    toward_plane.end = {3.0f, 2.0f, 10.0f};
    const mm_vec3 hit = c_editor_conventions::ground_point(toward_plane);
    EXPECT_FLOAT_EQ(2.0f, hit.x);
    EXPECT_FLOAT_EQ(2.0f, hit.y);
    EXPECT_FLOAT_EQ(0.0f, hit.z);

    // Running from z = -10 to -20, this segment never reaches z = 0, so the result is the origin
    // and not (1, 2, 0).
    mm_segment away;
    away.start = {1.0f, 2.0f, -10.0f};
    away.end = {1.0f, 2.0f, -20.0f};
    const mm_vec3 none = c_editor_conventions::ground_point(away);
    EXPECT_EQ(0.0f, none.x);
    EXPECT_EQ(0.0f, none.y);
    EXPECT_EQ(0.0f, none.z);
}

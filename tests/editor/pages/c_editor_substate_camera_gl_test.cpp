// The camera page under a left drag: pan while W is held, a turn about the
// clicked point with Q, a zoom of one fixed step per motion, and "reset";
// with the editor's middle-click pivot picked from a box.
#include "tests/editor/state/c_editor_fixture.h"

#include "editor/state/c_editor_tools.h"
#include "engine/ui/mm_ui_element_button_toggle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Moves the mouse by known pixel amounts and compares the camera's position, yaw and pitch before
// and after. A left press starts a drag and fixes the target point; what the following motions do
// depends on the key held or the toggle that is on. The drag flag belongs to the page and outlasts
// a page switch, so the order of presses, switches and releases matters. The last test checks that
// the middle-click pivot and the left-click target agree when both are picked at the same pixel.
const int KEY_ROTATE = 81; // Q
const int KEY_PAN = 87; // W

float distance(const mm_vec3& a, const mm_vec3& b)
{
    const mm_vec3 d = a - b;
    return sqrtf(mm_vec3_dot(d, d));
}

class c_editor_substate_camera_gl : public c_editor_fixture {
protected:
    void SetUp() override
    {
        c_editor_fixture::SetUp();
        if (skipped)
            return;
        ASSERT_TRUE(click_control("camera"));
    }

    c_editor_view& view() { return editor->view; }
};

} // namespace

TEST_F(c_editor_substate_camera_gl, w_pans_while_held_and_q_then_turns_about_the_clicked_point)
{
    if (skipped)
        return;
    int x = 0;
    int y = 0;
    // Projects the ground point to a whole pixel, so the point picked back from that pixel may be
    // slightly off; hence the 0.1 tolerance on x and y below.
    ASSERT_TRUE(window_point({3.0f, 2.0f, 0.0f}, &x, &y));
    move_to(x, y);
    button(BUTTON_LEFT, PRESS);
    EXPECT_TRUE(editor->camera_page.dragging);
    const mm_vec3 target = editor->camera_page.target;
    EXPECT_NEAR(3.0f, target.x, 0.1f);
    EXPECT_NEAR(2.0f, target.y, 0.1f);
    EXPECT_NEAR(0.0f, target.z, 1e-3f);

    key(KEY_PAN, PRESS);
    const mm_vec3 before = view().camera.position;
    move_by(20, 0);
    // Twenty pixels move the camera one unit, which is 0.05 units per pixel.
    EXPECT_NEAR(1.0f, distance(before, view().camera.position), 1e-4f);
    key(KEY_PAN, RELEASE);
    const mm_vec3 panned = view().camera.position;
    // The left button is still down here, so this shows that a drag with no tool key held leaves
    // the camera where it is.
    move_by(20, 0);
    EXPECT_FLOAT_EQ(0.0f, distance(panned, view().camera.position)) << "released W stops the pan";

    key(KEY_ROTATE, PRESS);
    const float radius = distance(view().camera.position, target);
    const float yaw = view().yaw;
    move_by(50, 0);
    // Fifty pixels turn the yaw by 0.1, or 0.002 per pixel. The unchanged distance to the target
    // shows that the camera circles that point instead of turning on the spot.
    EXPECT_NEAR(yaw + 0.1f, view().yaw, 1e-5f);
    EXPECT_NEAR(radius, distance(view().camera.position, target), 1e-3f);
    key(KEY_ROTATE, RELEASE);

    frame(); // the marker around the target
    button(BUTTON_LEFT, RELEASE);
    EXPECT_FALSE(editor->camera_page.dragging);
    EXPECT_EQ(GLenum(GL_NO_ERROR), last_gl_error);
}

TEST_F(c_editor_substate_camera_gl, zoom_moves_half_a_unit_per_motion_and_reset_restores_the_view)
{
    if (skipped)
        return;
    ASSERT_TRUE(click_control("zoom"));
    ASSERT_TRUE(editor->camera_page.zoom_toggle->on);
    move_to(800, 400);
    button(BUTTON_LEFT, PRESS);
    const mm_vec3 start = view().camera.position;
    const mm_vec3 forward = view().camera.rotation.rows[2];
    move_by(0, 300);
    // Only the sign of dy counts, not its size: 300 pixels down go 0.5 forward along the view
    // axis, and a single pixel up goes 0.5 back, which returns the camera to start.
    EXPECT_NEAR(0.5f, mm_vec3_dot(view().camera.position - start, forward), 1e-4f);
    move_by(90, -1);
    EXPECT_NEAR(0.0f, distance(start, view().camera.position), 1e-4f);
    move_by(90, 0);
    EXPECT_NEAR(0.0f, distance(start, view().camera.position), 1e-4f) << "dx alone does not zoom";
    button(BUTTON_LEFT, RELEASE);
    move_by(0, 300);
    EXPECT_NEAR(0.0f, distance(start, view().camera.position), 1e-4f) << "no zoom without a drag";

    // Sets values far from the defaults so that the reset has something to undo.
    view().pitch = -1.0f;
    view().yaw = 2.5f;
    view().camera.position = {17.0f, -3.0f, 9.0f};
    ASSERT_TRUE(click_control("reset"));
    EXPECT_FLOAT_EQ(0.2f, view().pitch);
    EXPECT_FLOAT_EQ(0.2f, view().yaw);
    // Built from the rotation after the reset, so it also checks that position and rotation agree:
    // the camera sits 40 units behind the origin and looks at it.
    const mm_vec3 back = view().camera.rotation.rows[2] * -40.0f;
    EXPECT_NEAR(0.0f, distance(back, view().camera.position), 1e-4f);
}

TEST_F(c_editor_substate_camera_gl, a_drag_lasts_across_page_switches_until_a_left_release_reaches_the_page)
{
    if (skipped)
        return;
    move_to(800, 400);
    button(BUTTON_LEFT, PRESS);
    ASSERT_TRUE(click_control("physics")); // its release goes to the physics page
    EXPECT_TRUE(editor->camera_page.dragging);
    ASSERT_TRUE(click_control("camera"));
    EXPECT_TRUE(editor->camera_page.dragging);
    move_to(800, 400);
    // A release with no new press on this page: the drag it ends is the one begun before the
    // switch to physics.
    button(BUTTON_LEFT, RELEASE);
    EXPECT_FALSE(editor->camera_page.dragging);
}

TEST_F(c_editor_substate_camera_gl, the_pivot_and_the_target_come_from_a_box_hit_before_the_ground)
{
    if (skipped)
        return;
    // A box from z = -2 to 0, in front of the ground plane.
    mm_transform at;
    at.position = {1.0f, 1.0f, -1.0f};
    ASSERT_NE(nullptr, editor->view.scene.physics.add_box(0.0f, {1.0f, 1.0f, 1.0f}, at));
    int x = 0;
    int y = 0;
    // Aims at the centre of the near face. The same ray would go on to meet the ground at z = 0,
    // so a z of -2 proves that the box was hit first.
    ASSERT_TRUE(window_point({1.0f, 1.0f, -2.0f}, &x, &y));
    move_to(x, y);
    button(BUTTON_MIDDLE, PRESS);
    button(BUTTON_MIDDLE, RELEASE);
    // The ray meets the box's face toward the camera, not the ground.
    const mm_vec3 pivot = editor->orbit_pivot;
    EXPECT_NEAR(-2.0f, pivot.z, 0.02f); // within the physics margin
    EXPECT_NEAR(1.0f, pivot.x, 0.1f);
    EXPECT_NEAR(1.0f, pivot.y, 0.1f);

    // The mouse has not moved since the middle click, so both picks use the same ray and must give
    // the same point.
    button(BUTTON_LEFT, PRESS);
    EXPECT_NEAR(0.0f, distance(pivot, editor->camera_page.target), 1e-4f);
    button(BUTTON_LEFT, RELEASE);
}

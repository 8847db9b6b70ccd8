// The physics page driven by the mouse and keys alone: creating, selecting,
// reshaping, turning, duplicating and removing boxes, with the body refitted
// after every edit.
#include "tests/editor/state/c_editor_fixture.h"

#include "game/world/c_scene_physics_box.h"
#include "engine/ui/mm_ui_element_button_toggle.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

const int KEY_MIN_XY = 81; // Q
const int KEY_MAX_XY = 87; // W
const int KEY_MAX_Z = 83; // S
const int KEY_RESIZE_X = 69; // E
const int KEY_ROTATE = 89; // Y
const int KEY_MOVE_XY = 90; // Z

void expect_vec3(const mm_vec3& want, const mm_vec3& seen, float tolerance = 1e-4f)
{
    EXPECT_NEAR(want.x, seen.x, tolerance);
    EXPECT_NEAR(want.y, seen.y, tolerance);
    EXPECT_NEAR(want.z, seen.z, tolerance);
}

class c_editor_substate_physics_gl : public c_editor_fixture {
protected:
    void SetUp() override
    {
        c_editor_fixture::SetUp();
        if (skipped)
            return;
        ASSERT_TRUE(click_control("physics"));
    }

    c_editor_substate_physics& page() { return editor->physics_page; }
    c_scene_physics& physics() { return editor->view.scene.physics; }

    c_scene_physics_box* create_box()
    {
        EXPECT_TRUE(click_control("create"));
        return page().selected;
    }

    // The cursor over the ground point p.
    void move_over(const mm_vec3& p)
    {
        int x = 0;
        int y = 0;
        ASSERT_TRUE(window_point(p, &x, &y));
        move_to(x, y);
    }

    // With the tool's key held, a left drag over the ground from one point
    // to another.
    void tool_drag(int tool_key, const mm_vec3& from, const mm_vec3& to)
    {
        key(tool_key, PRESS);
        move_over(from);
        button(BUTTON_LEFT, PRESS);
        move_over(to);
        button(BUTTON_LEFT, RELEASE);
        key(tool_key, RELEASE);
    }

    // The body's bounds are those of the box's record: centre and half
    // size turned by its rows.
    static void expect_body_matches(const c_scene_physics_box* box)
    {
        ASSERT_NE(nullptr, box->body);
        btVector3 low;
        btVector3 high;
        box->body->getAabb(low, high);
        const mm_vec3* r = box->transform.rotation.rows;
        const mm_vec3& h = box->half_size;
        const mm_vec3 extent = {fabsf(r[0].x) * h.x + fabsf(r[1].x) * h.y + fabsf(r[2].x) * h.z,
                                fabsf(r[0].y) * h.x + fabsf(r[1].y) * h.y + fabsf(r[2].y) * h.z,
                                fabsf(r[0].z) * h.x + fabsf(r[1].z) * h.y + fabsf(r[2].z) * h.z};
        const mm_vec3& p = box->transform.position;
        expect_vec3(p - extent, {low.x(), low.y(), low.z()}, 1e-3f);
        expect_vec3(p + extent, {high.x(), high.y(), high.z()}, 1e-3f);
    }
};

} // namespace

TEST_F(c_editor_substate_physics_gl, max_xy_moves_the_right_face_in_whole_steps_and_back_restores_the_box)
{
    if (skipped)
        return;
    c_scene_physics_box* box = create_box();
    ASSERT_NE(nullptr, box);
    expect_vec3({1.0f, 1.0f, 1.0f}, box->transform.position);

    const mm_vec3 press = {0.0f, -4.0f, 0.0f};
    key(KEY_MAX_XY, PRESS);
    EXPECT_TRUE(page().max_xy_toggle->on);
    move_over(press);
    button(BUTTON_LEFT, PRESS);
    move_over({2.4f, -4.0f, 0.0f});
    expect_vec3({2.0f, 1.0f, 1.0f}, box->half_size);
    expect_vec3({2.0f, 1.0f, 1.0f}, box->transform.position);
    expect_body_matches(box);
    move_over(press);
    expect_vec3({1.0f, 1.0f, 1.0f}, box->half_size);
    expect_vec3({1.0f, 1.0f, 1.0f}, box->transform.position);
    expect_body_matches(box);
    button(BUTTON_LEFT, RELEASE);
    key(KEY_MAX_XY, RELEASE);
    EXPECT_FALSE(page().max_xy_toggle->on);
    EXPECT_EQ(box, page().selected) << "a long drag keeps the selection";
}

TEST_F(c_editor_substate_physics_gl, min_xy_stops_at_the_step_and_a_finer_step_goes_thinner)
{
    if (skipped)
        return;
    struct shrink_case {
        int finer_presses; // of "-"
        float drag; // along x
        float half_x;
    };
    const shrink_case cases[] = {
        {0, 5.0f, 1.0f},
        {2, 1.5f, 0.25f},
        {2, 3.0f, 0.25f},
    };
    for (const shrink_case& c : cases) {
        SCOPED_TRACE(c.drag);
        c_scene_physics_box* box = create_box();
        ASSERT_NE(nullptr, box);
        for (int i = 0; i < c.finer_presses; ++i)
            ASSERT_TRUE(click_control("-"));
        tool_drag(KEY_MIN_XY, {0.0f, -4.0f, 0.0f}, {c.drag, -4.0f, 0.0f});
        EXPECT_FLOAT_EQ(c.half_x, box->half_size.x);
        EXPECT_FLOAT_EQ(1.0f, box->half_size.y);
        expect_body_matches(box);
        for (int i = 0; i < c.finer_presses; ++i)
            ASSERT_TRUE(click_control("+"));
        ASSERT_TRUE(click_control("remove"));
    }
}

TEST_F(c_editor_substate_physics_gl, on_a_box_turned_a_quarter_about_z_max_xy_keeps_the_opposite_face)
{
    if (skipped)
        return;
    c_scene_physics_box* box = create_box();
    ASSERT_NE(nullptr, box);
    // A quarter turn by the rotate tool: 0.003 radians per pixel.
    const int quarter_pixels = int(1.5707964f / 0.003f + 0.5f);
    key(KEY_ROTATE, PRESS);
    move_to(700, 500);
    button(BUTTON_LEFT, PRESS);
    move_by(quarter_pixels, 0);
    button(BUTTON_LEFT, RELEASE);
    key(KEY_ROTATE, RELEASE);
    const mm_vec3* r = box->transform.rotation.rows;
    expect_vec3({0.0f, 1.0f, 0.0f}, r[0], 2e-3f);
    expect_vec3({-1.0f, 0.0f, 0.0f}, r[1], 2e-3f);
    // The box's own -x face lies at y = 0 now; dragging its +x face 2.4
    // along world y grows it by two steps and leaves the -x face there.
    const mm_vec3 low_face = box->transform.position - r[0] * box->half_size.x;
    tool_drag(KEY_MAX_XY, {6.0f, -4.0f, 0.0f}, {6.0f, -1.6f, 0.0f});
    EXPECT_NEAR(2.0f, box->half_size.x, 1e-4f);
    EXPECT_NEAR(1.0f, box->half_size.y, 1e-4f);
    expect_vec3(low_face, box->transform.position - r[0] * box->half_size.x, 5e-3f);
    expect_body_matches(box);
}

TEST_F(c_editor_substate_physics_gl, a_diagonal_rotate_drag_cancels_out_and_tools_refit_the_body)
{
    if (skipped)
        return;
    c_scene_physics_box* box = create_box();
    ASSERT_NE(nullptr, box);
    key(KEY_ROTATE, PRESS);
    move_to(700, 500);
    button(BUTTON_LEFT, PRESS);
    move_by(60, -60);
    move_by(-25, 25);
    button(BUTTON_LEFT, RELEASE);
    key(KEY_ROTATE, RELEASE);
    expect_vec3({1.0f, 0.0f, 0.0f}, box->transform.rotation.rows[0], 1e-6f);
    expect_vec3({0.0f, 1.0f, 0.0f}, box->transform.rotation.rows[1], 1e-6f);

    // The other tools, one drag each; every edit leaves the body matching.
    struct tool_case {
        int tool_key;
        mm_vec3 to; // the drag runs from (0, -4, 0)
        mm_vec3 half_size;
        mm_vec3 position;
    };
    const tool_case cases[] = {
        {KEY_RESIZE_X, {2.0f, -4.0f, 0.0f}, {3.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}},
        {KEY_MOVE_XY, {-1.0f, -2.0f, 0.0f}, {3.0f, 1.0f, 1.0f}, {0.0f, 3.0f, 1.0f}},
        {KEY_MAX_Z, {0.0f, -2.0f, 0.0f}, {3.0f, 1.0f, 2.0f}, {0.0f, 3.0f, 2.0f}},
    };
    for (const tool_case& c : cases) {
        SCOPED_TRACE(c.tool_key);
        tool_drag(c.tool_key, {0.0f, -4.0f, 0.0f}, c.to);
        expect_vec3(c.half_size, box->half_size);
        expect_vec3(c.position, box->transform.position);
        expect_body_matches(box);
    }
}

TEST_F(c_editor_substate_physics_gl, a_short_click_selects_the_box_under_the_cursor_or_clears_the_selection)
{
    if (skipped)
        return;
    c_scene_physics_box* box = create_box();
    ASSERT_NE(nullptr, box);
    int x = 0;
    int y = 0;
    ASSERT_TRUE(window_point({-20.0f, -10.0f, 0.0f}, &x, &y));
    click_at(x, y);
    EXPECT_EQ(nullptr, page().selected);
    ASSERT_TRUE(window_point({1.0f, 1.0f, 0.0f}, &x, &y));
    click_at(x, y);
    EXPECT_EQ(box, page().selected);
    // Under 16 pixels of motion between press and release is still a click.
    move_to(x, y);
    button(BUTTON_LEFT, PRESS);
    move_by(400, 300);
    move_by(-400, -300);
    button(BUTTON_LEFT, RELEASE);
    EXPECT_EQ(box, page().selected);
    ASSERT_TRUE(window_point({-20.0f, -10.0f, 0.0f}, &x, &y));
    move_to(x, y);
    button(BUTTON_LEFT, PRESS);
    move_by(10, 5);
    button(BUTTON_LEFT, RELEASE);
    EXPECT_EQ(nullptr, page().selected);
}

TEST_F(c_editor_substate_physics_gl, duplicate_copies_the_copy_and_remove_clears_the_selection)
{
    if (skipped)
        return;
    c_scene_physics_box* first = create_box();
    ASSERT_NE(nullptr, first);
    first->half_size = {0.5f, 2.0f, 1.5f};
    ASSERT_TRUE(click_control("duplicate"));
    ASSERT_TRUE(click_control("duplicate"));
    c_scene_physics_box* second_copy = page().selected;
    ASSERT_NE(first, second_copy);
    EXPECT_EQ(3u, physics().boxes.count());
    expect_vec3(first->transform.position + mm_vec3{2.0f, 0.0f, 0.0f}, second_copy->transform.position);
    expect_vec3(first->half_size, second_copy->half_size);
    expect_body_matches(second_copy);

    ASSERT_TRUE(click_control("remove"));
    EXPECT_EQ(nullptr, page().selected);
    EXPECT_EQ(2u, physics().boxes.count());
    // Without a selection "remove" and "duplicate" do nothing.
    ASSERT_TRUE(click_control("remove"));
    ASSERT_TRUE(click_control("duplicate"));
    EXPECT_EQ(2u, physics().boxes.count());
    frame();
    EXPECT_EQ(GLenum(GL_NO_ERROR), last_gl_error);
}

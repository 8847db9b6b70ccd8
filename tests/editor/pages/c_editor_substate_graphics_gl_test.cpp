// The graphics page driven by clicks, hot keys and its buttons: a stack of
// meshes walked near to far, the grid drag, clone, the pick of a turned
// mesh, and the triangle-density view on screen.
#include "tests/editor/pages/c_editor_page_fixture.h"

#include "editor/pages/c_editor_substate_graphics.h"
#include "editor/state/c_editor_tools.h"
#include "engine/math/mm_mat3.h"
#include "engine/ui/mm_ui_element_editbox.h"
#include "engine/ui/mm_ui_element_text.h"

#include <gtest/gtest.h>

namespace {

const int KEY_MOVE_XY = 'Q';

class c_editor_substate_graphics_gl : public c_editor_page_test {
protected:
    void SetUp() override
    {
        c_editor_page_test::SetUp();
        if (skipped || HasFatalFailure())
            return;
        click("graphics");
        page = &editor->graphics_page;
    }

    c_scene_mesh& meshes() { return editor->view.scene.meshes; }

    // A unit cube placed directly, as a loaded level would hold it; its
    // corner at position.
    c_scene_mesh_object* cube_at(const mm_vec3& position, const mm_mat3& rotation = mm_mat3())
    {
        mm_transform transform;
        transform.rotation = rotation;
        transform.position = position;
        return meshes().add_mesh(context.get(), "cube.mmm", transform);
    }

    c_editor_substate_graphics* page = nullptr;
};

} // namespace

TEST_F(c_editor_substate_graphics_gl, clicks_walk_a_stack_of_meshes_from_near_to_far_and_wrap)
{
    if (skipped)
        return;
    const int x = 800;
    const int y = 300;
    const mm_segment ray = c_editor_picking_segment(context.get(), &editor->view, x, y);
    mm_vec3 along = ray.end - ray.start;
    along.normalize();
    const mm_vec3 half = {0.5f, 0.5f, 0.5f};
    // Listed out of order: the walk follows the distance.
    c_scene_mesh_object* far = cube_at(ray.start + along * 10.0f - half);
    c_scene_mesh_object* near = cube_at(ray.start + along * 4.0f - half);
    c_scene_mesh_object* middle = cube_at(ray.start + along * 7.0f - half);
    for (c_scene_mesh_object* expected : {near, middle, far, near}) {
        click_at(x, y);
        EXPECT_EQ(expected, page->selected_mesh);
    }
    EXPECT_LT(0, page->selected_name_text->char_count);
    EXPECT_EQ(1u, page->piece_bars.count());

    // Empty ground clears the selection and its label.
    click_over({-3.0f, -3.0f, 0.0f});
    EXPECT_EQ(nullptr, page->selected_mesh);
    EXPECT_EQ(0, page->selected_name_text->char_count);
    EXPECT_EQ(0u, page->piece_bars.count());
}

TEST_F(c_editor_substate_graphics_gl, a_mesh_turned_half_round_is_still_picked)
{
    if (skipped)
        return;
    // Its max corner lands below its min on x and z.
    c_scene_mesh_object* turned = cube_at({3.0f, 0.0f, 0.0f}, mm_mat3_rotation_y(3.14159265f));
    click_over({2.5f, 0.5f, -0.5f});
    EXPECT_EQ(turned, page->selected_mesh);
}

TEST_F(c_editor_substate_graphics_gl, move_xy_follows_the_grid_from_the_press_point)
{
    if (skipped)
        return;
    c_scene_mesh_object* cube = cube_at({3.0f, 1.0f, 0.0f});
    click_over({3.5f, 1.5f, 0.5f});
    ASSERT_EQ(cube, page->selected_mesh);

    // The page stays armed from the click: the cursor goes to the press
    // point before the key turns "move xy" on.
    move_over({3.0f, 1.0f, 0.0f});
    key(KEY_MOVE_XY, PRESS);
    button(BUTTON_LEFT, PRESS);
    const struct {
        mm_vec3 cursor;
        float x;
    } moves[] = {
        {{3.4f, 1.0f, 0.0f}, 3.0f}, // less than half a step: nothing
        {{3.6f, 1.0f, 0.0f}, 4.0f}, // past the half step: one whole step
        {{4.4f, 1.0f, 0.0f}, 4.0f},
        {{3.0f, 1.0f, 0.0f}, 3.0f}, // back to the press point
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.cursor.x);
        move_over(m.cursor);
        EXPECT_FLOAT_EQ(m.x, cube->transform.position.x);
        EXPECT_FLOAT_EQ(1.0f, cube->transform.position.y);
        // The motion rebuilt the instances at the new place.
        ASSERT_EQ(1u, cube->items[0].count());
        EXPECT_FLOAT_EQ(m.x, cube->items[0][0]->payload->transform.position.x);
    }
    release();
    key(KEY_MOVE_XY, RELEASE);
    EXPECT_EQ(cube, page->selected_mesh) << "a press with a mode on does not pick";
}

TEST_F(c_editor_substate_graphics_gl, clone_puts_a_selected_copy_one_step_along_x)
{
    if (skipped)
        return;
    cube_at({3.0f, 0.0f, 0.0f});
    click_over({3.5f, 0.5f, 0.5f});
    ASSERT_NE(nullptr, page->selected_mesh);
    click("-");
    EXPECT_FLOAT_EQ(0.5f, page->step);
    click("clone");
    ASSERT_EQ(2u, meshes().objects.count());
    c_scene_mesh_object* copy = meshes().objects.tail()->payload;
    EXPECT_EQ(copy, page->selected_mesh);
    EXPECT_FLOAT_EQ(3.5f, copy->transform.position.x);
    EXPECT_FLOAT_EQ(3.0f, meshes().objects.head()->payload->transform.position.x);

    click("remove");
    EXPECT_EQ(nullptr, page->selected_mesh);
    EXPECT_EQ(1u, meshes().objects.count());
    click("remove");
    EXPECT_EQ(1u, meshes().objects.count()) << "nothing to remove without a selection";
}

TEST_F(c_editor_substate_graphics_gl, a_mesh_of_1000_triangles_shows_halfway_between_green_and_yellow)
{
    if (skipped)
        return;
    ASSERT_TRUE(click_element(page->file_name));
    type("panel.mmm");
    ASSERT_TRUE(click_element(page->file_name));
    click("load");
    ASSERT_NE(nullptr, page->selected_mesh);
    step();
    frame();
    frame();
    EXPECT_EQ(GLenum(GL_NO_ERROR), last_gl_error);
    int x, y;
    pixel_of({1.0f, 1.2f, 0.0f}, &x, &y);
    const mm_rgba expected = {127, 255, 0, 255};
    EXPECT_EQ(expected, pixel(x, y)) << x << ", " << y;
}

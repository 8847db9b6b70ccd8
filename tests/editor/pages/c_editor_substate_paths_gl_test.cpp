// The paths page driven by clicks, drags and hot keys: nodes placed on the
// grid and moved in whole steps, links made, removed and painted, cover
// types and materials cycled, a node copied with Alt, and the repair that
// deletes the selected node.
#include "tests/editor/pages/c_editor_page_fixture.h"

#include "editor/pages/c_editor_substate_paths.h"
#include "engine/ui/mm_ui_element_button_push.h"

#include <gtest/gtest.h>

namespace {

const int KEY_CREATE = 'Q';
const int KEY_MOVE_XY = 'W';
const int KEY_LINK = 'R';
const int KEY_UNLINK = 'F';
const int KEY_MATERIAL = 'T';

const mm_vec3 LIFT = {0.0f, 0.5f, 0.0f};

class c_editor_substate_paths_gl : public c_editor_page_test {
protected:
    void SetUp() override
    {
        c_editor_page_test::SetUp();
        if (skipped || HasFatalFailure())
            return;
        click("paths");
        page = &editor->paths_page;
    }

    c_scene_path& paths() { return editor->view.scene.paths; }

    // A node placed directly, as a loaded level would hold it.
    c_scene_path_node* node_at(float x, float y)
    {
        return paths().add_node(x, y, 0.0f);
    }

    // Picking measures nodes half a unit above their position.
    void click_node(const c_scene_path_node* node) { click_over(node->position + LIFT); }

    void expect_position(const mm_vec3& expected, const mm_vec3& actual)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-4f);
        EXPECT_NEAR(expected.y, actual.y, 1e-4f);
        EXPECT_NEAR(expected.z, actual.z, 1e-4f);
    }

    c_editor_substate_paths* page = nullptr;
};

} // namespace

TEST_F(c_editor_substate_paths_gl, create_snaps_to_the_grid_and_the_drag_moves_in_whole_steps)
{
    if (skipped)
        return;
    // x on the step, y on 0.2 whatever the step.
    key(KEY_CREATE, PRESS);
    press_over({2.4f, 1.13f, 0.0f});
    ASSERT_EQ(1u, paths().nodes.count());
    c_scene_path_node* node = paths().nodes[0];
    EXPECT_EQ(node, page->selected_node);
    expect_position({2.0f, 1.2f, 0.0f}, node->position);
    const struct {
        mm_vec3 offset; // ground offset from the snapped press point
        mm_vec3 expected;
    } moves[] = {
        {{0.4f, 0.09f, 0.0f}, {2.0f, 1.2f, 0.0f}},
        {{1.4f, 0.45f, 0.0f}, {3.0f, 1.6f, 0.0f}},
        {{-0.6f, -0.11f, 0.0f}, {1.0f, 1.0f, 0.0f}},
        {{0.0f, 0.0f, 0.0f}, {2.0f, 1.2f, 0.0f}},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.offset.x);
        move_over(mm_vec3{2.0f, 1.2f, 0.0f} + m.offset);
        expect_position(m.expected, node->position);
    }
    release();
    key(KEY_CREATE, RELEASE);

    // A finer step moves x in halves; y still in fifths.
    click("-");
    EXPECT_FLOAT_EQ(0.5f, page->step);
    key(KEY_MOVE_XY, PRESS);
    press_over({2.0f, 1.2f, 0.0f});
    move_over({2.8f, 1.48f, 0.0f});
    release();
    key(KEY_MOVE_XY, RELEASE);
    expect_position({3.0f, 1.2f + 0.2f, 0.0f}, node->position);
    EXPECT_EQ(1u, paths().nodes.count());
}

TEST_F(c_editor_substate_paths_gl, link_and_unlink_join_and_part_both_directions)
{
    if (skipped)
        return;
    c_scene_path_node* a = node_at(0.0f, 0.0f);
    c_scene_path_node* b = node_at(3.0f, 0.0f);

    // With no node selected, "link" falls through to picking.
    key(KEY_LINK, PRESS);
    click_node(a);
    EXPECT_EQ(a, page->selected_node);
    EXPECT_EQ(0u, a->links.count());
    // The selected node itself picked: nothing.
    click_node(a);
    EXPECT_EQ(0u, a->links.count());
    click_node(b);
    key(KEY_LINK, RELEASE);
    ASSERT_EQ(1u, a->links.count());
    ASSERT_EQ(1u, b->links.count());
    EXPECT_EQ(b, a->links[0]->target);
    EXPECT_EQ(a, b->links[0]->target);
    EXPECT_EQ(b->links[0], a->links[0]->opposite);
    EXPECT_EQ(a, page->selected_node) << "a link keeps the selection";

    key(KEY_UNLINK, PRESS);
    click_node(b);
    key(KEY_UNLINK, RELEASE);
    EXPECT_EQ(0u, a->links.count());
    EXPECT_EQ(0u, b->links.count());
}

TEST_F(c_editor_substate_paths_gl, cover_types_and_materials_wrap_at_both_ends)
{
    if (skipped)
        return;
    // "t-" on cover type 1 gives 4 and "t+" on 4 gives 1; the material runs
    // 0 to 6 and wraps the same way.
    click("create cover");
    ASSERT_EQ(1u, paths().cover_points.count());
    c_scene_path_cover_point* cover = paths().cover_points[0];
    EXPECT_EQ(cover, page->selected_cover);
    EXPECT_EQ(1, cover->cover_type);
    const struct {
        const mm_ui_element* button;
        int* value;
        int expected;
    } presses[] = {
        {page->cover_down, &cover->cover_type, 4},
        {page->cover_up, &cover->cover_type, 1},
        {page->cover_up, &cover->cover_type, 2},
        {page->material_down, &page->material, 6},
        {page->material_up, &page->material, 0},
        {page->material_up, &page->material, 1},
    };
    for (const auto& p : presses) {
        click(p.button);
        EXPECT_EQ(p.expected, *p.value);
    }
    EXPECT_STREQ("concrete echo", c_editor_substate_paths::material_name(page->material));
    EXPECT_STREQ("concrete dry", c_editor_substate_paths::material_name(7));
}

TEST_F(c_editor_substate_paths_gl, a_painted_link_and_its_opposite_carry_the_material_into_the_file)
{
    if (skipped)
        return;
    // Without a link the material tool does nothing.
    key(KEY_MATERIAL, PRESS);
    press_over({1.0f, 1.0f, 0.0f});
    release();
    key(KEY_MATERIAL, RELEASE);

    c_scene_path_node* a = node_at(0.0f, 2.0f);
    c_scene_path_node* b = node_at(4.0f, 2.0f);
    c_scene_path_node* c = node_at(0.0f, -3.0f);
    c_scene_path::link_nodes(a, b);
    c_scene_path::link_nodes(a, c);
    for (int i = 0; i < 3; ++i)
        click(page->material_up);
    key(KEY_MATERIAL, PRESS);
    press_over({2.0f, 2.0f, 0.0f});
    release();
    key(KEY_MATERIAL, RELEASE);
    EXPECT_EQ(3, a->find_link_to(b)->surface);
    EXPECT_EQ(3, b->find_link_to(a)->surface);
    EXPECT_EQ(0, a->find_link_to(c)->surface);
    EXPECT_EQ(0, c->find_link_to(a)->surface);

    save_level("painted.xml");
    const std::string file = read_file("data/rom/painted.xml");
    EXPECT_EQ(2, count_of(file, "type=\"3\"")) << file;
}

TEST_F(c_editor_substate_paths_gl, alt_with_move_xy_drags_a_copy_and_leaves_the_node)
{
    if (skipped)
        return;
    c_scene_path_node* first = node_at(1.0f, 1.0f);
    click_node(first);
    ASSERT_EQ(first, page->selected_node);
    key(KEY_LEFT_ALT, PRESS);
    key(KEY_MOVE_XY, PRESS);
    press_over({1.0f, 1.0f, 0.0f});
    move_over({3.0f, 1.0f, 0.0f});
    release();
    key(KEY_MOVE_XY, RELEASE);
    key(KEY_LEFT_ALT, RELEASE);
    ASSERT_EQ(2u, paths().nodes.count());
    c_scene_path_node* copy = page->selected_node;
    ASSERT_NE(first, copy);
    expect_position({1.0f, 1.0f, 0.0f}, first->position);
    expect_position({3.0f, 1.0f, 0.0f}, copy->position);
}

TEST_F(c_editor_substate_paths_gl, a_repair_that_deletes_the_selected_node_leaves_no_selection)
{
    if (skipped)
        return;
    // The repair keeps the later of two nodes on one spot.
    c_scene_path_node* doomed = node_at(2.0f, 2.0f);
    c_scene_path_node* kept = node_at(2.0f, 2.0f);
    c_scene_path_node* other = node_at(-2.0f, 2.0f);
    click_over(mm_vec3{2.0f, 2.0f, 0.0f} + LIFT);
    ASSERT_EQ(doomed, page->selected_node);
    testing::internal::CaptureStdout();
    click("repair all");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, printed.find("duplicate path node found")) << printed;
    EXPECT_EQ(nullptr, page->selected_node);
    ASSERT_EQ(2u, paths().nodes.count());
    EXPECT_GE(paths().index_of(kept), 0);

    click_node(other);
    ASSERT_EQ(other, page->selected_node);
    click("repair all");
    EXPECT_EQ(other, page->selected_node) << "a node the repair keeps stays selected";
    // Drawing and refreshing read no deleted node.
    step();
    frame();
    EXPECT_EQ(GLenum(GL_NO_ERROR), last_gl_error);
}

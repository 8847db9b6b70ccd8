// The paths, graphics and lighting pages together over level files: a
// level loaded under a selection on each page, and a level edited on all
// three pages, saved, loaded and saved again.
#include "tests/editor/pages/c_editor_page_fixture.h"

#include "editor/pages/c_editor_substate_graphics.h"
#include "editor/pages/c_editor_substate_lighting.h"
#include "editor/pages/c_editor_substate_paths.h"
#include "editor/state/c_editor_tools.h"
#include "engine/ui/mm_ui_element_button_push.h"
#include "engine/ui/mm_ui_element_slider.h"
#include "engine/ui/mm_ui_element_slider_color.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const mm_vec3 LIFT = {0.0f, 0.5f, 0.0f};

class c_editor_pages_gl : public c_editor_page_test {
protected:
    c_scene& scene() { return editor->view.scene; }

    // Two linked nodes, a cube, a spot and an omni, written through the
    // file page as "small.xml" and read back.
    void load_small_level()
    {
        c_scene_path_node* a = scene().paths.add_node(0.0f, 0.0f, 0.0f);
        c_scene_path_node* b = scene().paths.add_node(4.0f, 0.0f, 0.0f);
        c_scene_path::link_nodes(a, b);
        mm_transform at;
        at.position = {3.0f, 0.0f, 0.0f};
        scene().meshes.add_mesh(context.get(), "cube.mmm", at);
        scene().lights.add_spot(8.0f, 1.0f, context.get())->camera.position = {-4.0f, 2.0f, 0.0f};
        scene().lights.add_omni(context.get())->position = {6.0f, 3.0f, 0.0f};
        save_level("small.xml");
        load_level("small.xml");
        step();
        frame();
    }
};

} // namespace

TEST_F(c_editor_pages_gl, a_level_loaded_under_a_selection_on_each_page_draws_no_deleted_object)
{
    if (skipped)
        return;
    load_small_level();
    click("paths");
    click_over(mm_vec3{0.0f, 0.0f, 0.0f} + LIFT);
    ASSERT_NE(nullptr, editor->paths_page.selected_node);
    click("graphics");
    click_over({3.5f, 0.5f, 0.5f});
    ASSERT_NE(nullptr, editor->graphics_page.selected_mesh);
    ASSERT_EQ(1u, editor->graphics_page.piece_bars.count());
    click("lighting");
    click_over({-4.0f, 2.0f, 0.0f});
    ASSERT_NE(nullptr, editor->lighting_page.selected_spot);

    load_level("small.xml");
    EXPECT_EQ(nullptr, editor->paths_page.selected_node);
    EXPECT_EQ(nullptr, editor->paths_page.selected_cover);
    EXPECT_EQ(nullptr, editor->graphics_page.selected_mesh);
    EXPECT_EQ(0u, editor->graphics_page.piece_bars.count());
    EXPECT_EQ(nullptr, editor->lighting_page.selected_spot);
    EXPECT_EQ(nullptr, editor->lighting_page.selected_omni);
    for (const char* tab : {"paths", "graphics", "lighting"}) {
        click(tab);
        step();
        frame();
        // A motion and a release on each page after the load.
        move_by(5, 5);
        release();
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), last_gl_error);
}

TEST_F(c_editor_pages_gl, edits_of_three_pages_survive_a_save_and_load_byte_for_byte)
{
    if (skipped)
        return;
    load_small_level();

    // Paths: a node made at (0, 3, 0), linked to the node at (4, 0, 0), the
    // new link painted "metal dry".
    c_editor_substate_paths& paths = editor->paths_page;
    click("paths");
    key('Q', PRESS);
    press_over({0.1f, 3.05f, 0.0f});
    release();
    key('Q', RELEASE);
    c_scene_path_node* made = paths.selected_node;
    ASSERT_NE(nullptr, made);
    key('R', PRESS);
    click_over(mm_vec3{4.0f, 0.0f, 0.0f} + LIFT);
    key('R', RELEASE);
    ASSERT_EQ(1u, made->links.count());
    click(paths.material_up);
    click(paths.material_up);
    key('T', PRESS);
    press_over({2.0f, 1.5f, 0.0f});
    release();
    key('T', RELEASE);
    ASSERT_EQ(2, made->links[0]->surface);

    // Graphics: the cube cloned one step along x, the copy moved 2 up.
    c_editor_substate_graphics& graphics = editor->graphics_page;
    click("graphics");
    click_over({3.5f, 0.5f, 0.5f});
    ASSERT_NE(nullptr, graphics.selected_mesh);
    click("clone");
    c_scene_mesh_object* copy = graphics.selected_mesh;
    move_over({4.0f, 0.0f, 0.0f});
    key('Q', PRESS);
    button(BUTTON_LEFT, PRESS);
    move_over({4.0f, 2.0f, 0.0f});
    release();
    key('Q', RELEASE);
    ASSERT_FLOAT_EQ(4.0f, copy->transform.position.x);
    ASSERT_FLOAT_EQ(2.0f, copy->transform.position.y);

    // Lighting: a spot at (-2, -2, 0), its red taken out by the slider and
    // its range dragged to the limit.
    c_editor_substate_lighting& lighting = editor->lighting_page;
    click("lighting");
    key('Q', PRESS);
    click_over({-2.0f, -2.0f, 0.0f});
    key('Q', RELEASE);
    c_scene_light_spot* spot = lighting.selected_spot;
    ASSERT_NE(nullptr, spot);
    int x, y;
    ASSERT_TRUE(element_point(lighting.selected_light_sliders->red, &x, &y));
    drag(x, y, x - 300, y);
    step();
    ASSERT_FLOAT_EQ(0.0f, spot->color.x);
    key('I', PRESS);
    drag(900, 650, 900, 50);
    key('I', RELEASE);
    ASSERT_FLOAT_EQ(10.0f, spot->range);

    save_level("a.xml");
    load_level("a.xml");
    save_level("b.xml");
    const std::string first = read_file("data/rom/a.xml");
    const std::string second = read_file("data/rom/b.xml");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);

    // The loaded scene holds every edit.
    ASSERT_EQ(3u, scene().paths.nodes.count());
    const c_scene_path_node* loaded = nullptr;
    for (uint32_t i = 0; i < scene().paths.nodes.count(); ++i)
        if (scene().paths.nodes[i]->position.y > 2.0f)
            loaded = scene().paths.nodes[i];
    ASSERT_NE(nullptr, loaded);
    EXPECT_FLOAT_EQ(0.0f, loaded->position.x);
    EXPECT_FLOAT_EQ(3.0f, loaded->position.y);
    ASSERT_EQ(1u, loaded->links.count());
    EXPECT_EQ(2, loaded->links[0]->surface);
    EXPECT_EQ(2, loaded->links[0]->opposite->surface);
    EXPECT_FLOAT_EQ(4.0f, loaded->links[0]->target->position.x);

    ASSERT_EQ(2u, scene().meshes.objects.count());
    const c_scene_mesh_object* moved = scene().meshes.objects.tail()->payload;
    EXPECT_FLOAT_EQ(4.0f, moved->transform.position.x);
    EXPECT_FLOAT_EQ(2.0f, moved->transform.position.y);

    ASSERT_EQ(2u, scene().lights.spots.count());
    const c_scene_light_spot* new_spot = scene().lights.spots.tail()->payload;
    EXPECT_FLOAT_EQ(10.0f, new_spot->range);
    EXPECT_FLOAT_EQ(0.0f, new_spot->color.x);
    EXPECT_FLOAT_EQ(1.0f, new_spot->color.y);
    EXPECT_NEAR(-2.0f, new_spot->camera.position.x, 0.02f);
}

// A cursor whose ray runs almost parallel to the ground crosses it near the
// float limit: the drag there moves the node or mesh the right way by a
// bounded number of whole steps, and back at the press point it returns to
// within float rounding of where it was.
TEST_F(c_editor_pages_gl, a_drag_to_a_crossing_near_the_float_limit_moves_a_bounded_number_of_steps)
{
    if (skipped)
        return;
    load_small_level();
    const struct {
        const char* tab;
        int move_key;
        float side; // the far crossing lies at +x or -x
    } cases[] = {{"paths", 'W', 1.0f}, {"paths", 'W', -1.0f}, {"graphics", 'Q', 1.0f}, {"graphics", 'Q', -1.0f}};
    const float STEP_LIMIT = 1073741824.0f; // 2^30 steps of 1
    const int centre_x = WINDOW_WIDTH / 2;
    const int centre_y = WINDOW_HEIGHT / 2;
    const int side_x = WINDOW_WIDTH * 3 / 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tab) + (c.side > 0.0f ? " +x" : " -x"));
        click(c.tab);
        c_editor_substate* page;
        mm_vec3* position;
        if (c.tab == std::string("paths")) {
            click_over(mm_vec3{0.0f, 0.0f, 0.0f} + LIFT);
            ASSERT_NE(nullptr, editor->paths_page.selected_node);
            page = &editor->paths_page;
            position = &editor->paths_page.selected_node->position;
        } else {
            click_over({3.5f, 0.5f, 0.5f});
            ASSERT_NE(nullptr, editor->graphics_page.selected_mesh);
            page = &editor->graphics_page;
            position = &editor->graphics_page.selected_mesh->transform.position;
        }
        const mm_vec3 start = *position;

        // One unit in front of the ground, looking along x and rising by
        // 1e-37 per unit, with the far plane out at 1e38: the centre's ray
        // crosses the ground about 1e37 away; rays right of the centre rise
        // steeply and cross near by.
        mm_camera_perspective& camera = editor->view.camera;
        const mm_vec3 saved_position = camera.position;
        const mm_mat3 saved_rotation = camera.rotation;
        const float saved_far = camera.far;
        camera.position = {0.0f, 0.0f, -1.0f};
        camera.rotation.rows[0] = {0.0f, 0.0f, 1.0f};
        camera.rotation.rows[1] = {0.0f, 1.0f, 0.0f};
        camera.rotation.rows[2] = {c.side, 0.0f, 1e-37f};
        camera.far = 1e38f;
        mm_vec3 crossing;
        ASSERT_TRUE(c_editor_ground_point_at(context.get(), &editor->view, centre_x, centre_y, &crossing));
        ASSERT_GT(crossing.x * c.side, 1e36f);
        key(c.move_key, PRESS);
        page->on_mouse_button(context.get(), &app_data, BUTTON_LEFT, PRESS, side_x, centre_y);
        page->on_mouse_move(context.get(), &app_data, centre_x - side_x, 0, 0, centre_x, centre_y);
        const float moved = position->x - start.x;
        EXPECT_GT(moved * c.side, 0.0f);
        EXPECT_LE(moved * c.side, STEP_LIMIT);
        EXPECT_FLOAT_EQ(start.y, position->y);
        page->on_mouse_move(context.get(), &app_data, side_x - centre_x, 0, 0, side_x, centre_y);
        // Float spacing at 2^30 is 128.
        EXPECT_NEAR(start.x, position->x, 128.0f);
        page->on_mouse_button(context.get(), &app_data, BUTTON_LEFT, RELEASE, side_x, centre_y);
        key(c.move_key, RELEASE);
        camera.position = saved_position;
        camera.rotation = saved_rotation;
        camera.far = saved_far;
        *position = start;
        step();
    }
}

// The editor entered in its own window: the tabs and their panels, the
// camera under the mouse and keys, the axis lines on screen, and a level
// loaded under a selection.
#include "tests/editor/state/c_editor_fixture.h"

#include "editor/state/c_editor_tools.h"
#include "tests/engine/app/mm_unit_context_fixture.h"
#include "tests/game/world/c_scene_mesh_files_fixture.h"
#include "engine/ui/mm_ui_element_button_push.h"
#include "engine/ui/mm_ui_element_button_toggle.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_editbox.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int KEY_SPACE = 32;
const int KEY_LEFT_ALT = 342;
const int KEY_M = 77;

// Every push button and toggle below composite.
void collect_buttons(mm_ui_element_composite* composite, std::vector<mm_ui_element_button_push*>* buttons)
{
    for (auto* n = composite->children.head(); n; n = n->next) {
        if (auto* button = dynamic_cast<mm_ui_element_button_push*>(n->payload))
            buttons->push_back(button);
        if (auto* inner = dynamic_cast<mm_ui_element_composite*>(n->payload))
            collect_buttons(inner, buttons);
    }
}

float distance(const mm_vec3& a, const mm_vec3& b)
{
    const mm_vec3 d = a - b;
    return sqrtf(mm_vec3_dot(d, d));
}

// A page that notes the operations a page switch could call; the ones that
// run every step, frame or motion for the current page are not noted, nor
// the press event 0 of a tab.
class c_spy_page : public c_editor_substate {
public:
    explicit c_spy_page(c_editor_view* editor_view) : c_editor_substate(editor_view) {}

    void activate(mm_context*, c_app_data*) override { log += "activate "; }
    void deactivate(mm_context*, c_app_data*) override { log += "deactivate "; }
    void on_ui_event(mm_context*, c_app_data*, int event_id) override
    {
        if (event_id != 0)
            log += "event " + std::to_string(event_id) + (current_when_called() ? " (current) " : " ");
    }
    void on_scene_cleared(mm_context*) override { log += "cleared "; }

    bool current_when_called() const { return editor && editor->current_page == this; }

    c_application_state_editor* editor = nullptr;
    std::string log;
};

class c_application_state_editor_gl : public c_editor_fixture {
protected:
    // How many page panels are shown.
    int shown_panels() const
    {
        int shown = 0;
        for (int i = 0; i < c_application_state_editor::PAGE_COUNT; ++i) {
            const mm_ui_element_composite* panel = editor->page(i)->panel;
            shown += panel && panel->visible;
        }
        return shown;
    }
};

} // namespace

TEST_F(c_application_state_editor_gl, the_three_axes_show_red_green_and_blue_after_one_frame)
{
    if (skipped)
        return;
    // Points on each axis that the starting view shows (its right edge
    // crosses the x axis near x = 48).
    struct axis_case {
        mm_vec3 point;
        mm_rgba colour;
    };
    const axis_case cases[] = {
        {{20.0f, 0.0f, 0.0f}, {255, 0, 0, 255}},
        {{45.0f, 0.0f, 0.0f}, {255, 0, 0, 255}},
        {{0.0f, 10.0f, 0.0f}, {0, 255, 0, 255}},
        {{0.0f, 0.0f, 20.0f}, {0, 0, 255, 255}},
    };
    EXPECT_EQ(GLenum(GL_NO_ERROR), last_gl_error);
    for (const axis_case& c : cases) {
        int x = 0;
        int y = 0;
        ASSERT_TRUE(window_point(c.point, &x, &y));
        ASSERT_TRUE(x >= 0 && x < WINDOW_WIDTH && y >= 0 && y < WINDOW_HEIGHT) << x << ", " << y;
        // A one-pixel line may fall a pixel beside the rounded projection.
        bool seen = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                seen = seen || pixel(x + dx, y + dy) == c.colour;
        EXPECT_TRUE(seen) << c.point.x << ", " << c.point.y << ", " << c.point.z;
    }
}

TEST_F(c_application_state_editor_gl, scene_geometry_hides_the_axis_lines_behind_it)
{
    if (skipped)
        return;
    using namespace mm_mesh_files;
    write_blank_textures();
    write_content("kit/box.mmm", mmm_bytes(1, {{"", "", "", ""}}, {{0, 0, 0, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, "box"}}));
    // A unit cube just in front of the x axis around x = 10, seen from the
    // starting view.
    mm_transform at;
    at.position = {9.3f, -0.4f, -1.0f};
    testing::internal::CaptureStdout();
    ASSERT_NE(nullptr, editor->view.scene.meshes.add_mesh(context.get(), mm_string("kit/box.mmm"), at));
    frame();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(GLenum(GL_NO_ERROR), last_gl_error);
    const mm_rgba red = {255, 0, 0, 255};
    int x = 0;
    int y = 0;
    ASSERT_TRUE(window_point({10.0f, 0.0f, 0.0f}, &x, &y));
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            EXPECT_FALSE(pixel(x + dx, y + dy) == red) << "behind the cube at " << dx << ", " << dy;
    ASSERT_TRUE(window_point({20.0f, 0.0f, 0.0f}, &x, &y));
    bool seen = false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            seen = seen || pixel(x + dx, y + dy) == red;
    EXPECT_TRUE(seen) << "in the open";
}

TEST_F(c_application_state_editor_gl, tabs_show_one_panel_and_keep_each_page_state)
{
    if (skipped)
        return;
    EXPECT_EQ(nullptr, editor->current_page);
    EXPECT_EQ(0, shown_panels());
    EXPECT_EQ(nullptr, find_control("rotate")) << "no panel after enter";

    ASSERT_TRUE(click_control("physics"));
    EXPECT_EQ(&editor->physics_page, editor->current_page);
    EXPECT_TRUE(editor->physics_page.panel->visible);
    EXPECT_EQ(1, shown_panels());
    ASSERT_TRUE(click_control("+"));
    ASSERT_TRUE(click_control("create"));
    c_scene_physics_box* box = editor->physics_page.selected;
    ASSERT_NE(nullptr, box);

    // Clicking the current tab changes nothing; switching away and back
    // runs no page operation: the step and the selection are kept.
    ASSERT_TRUE(click_control("physics"));
    EXPECT_EQ(&editor->physics_page, editor->current_page);
    ASSERT_TRUE(click_control("camera"));
    EXPECT_EQ(&editor->camera_page, editor->current_page);
    EXPECT_FALSE(editor->physics_page.panel->visible);
    EXPECT_EQ(1, shown_panels());
    EXPECT_EQ(nullptr, find_control("create"));
    ASSERT_TRUE(click_control("physics"));
    EXPECT_FLOAT_EQ(2.0f, editor->physics_page.step);
    EXPECT_EQ(box, editor->physics_page.selected);

    ASSERT_TRUE(click_control("anim"));
    EXPECT_EQ(&editor->anim_page, editor->current_page);
    EXPECT_TRUE(editor->anim_page.panel->visible);
    EXPECT_EQ(1, shown_panels());
    frame();
    EXPECT_EQ(GLenum(GL_NO_ERROR), last_gl_error);
}

TEST_F(c_application_state_editor_gl, tab_clicks_call_no_page_operation_and_the_current_page_hears_them_first)
{
    if (skipped)
        return;
    // Spies in place of the "paths" and "graphics" pages.
    c_spy_page paths_spy(&editor->view);
    c_spy_page graphics_spy(&editor->view);
    paths_spy.editor = graphics_spy.editor = editor;
    editor->pages[3] = &paths_spy;
    editor->pages[4] = &graphics_spy;

    ASSERT_TRUE(click_control("paths"));
    EXPECT_EQ(&paths_spy, editor->current_page);
    EXPECT_EQ("", graphics_spy.log);
    paths_spy.log.clear();
    ASSERT_TRUE(click_control("graphics"));
    EXPECT_EQ(&graphics_spy, editor->current_page);
    // The old page heard the tab's event while still current, and nothing
    // else; the new one is not told that it was shown.
    EXPECT_EQ("event 5 (current) ", paths_spy.log);
    EXPECT_EQ("", graphics_spy.log);
    ASSERT_TRUE(click_control("graphics"));
    EXPECT_EQ("event 5 (current) ", graphics_spy.log);
    EXPECT_EQ("event 5 (current) ", paths_spy.log);

    // A level that loads empties every page's hold on the scene; one that
    // cannot be read changes nothing.
    mm_unit_context::write_content("empty.xml", "<scene/>");
    ASSERT_TRUE(click_control("file"));
    paths_spy.log.clear();
    graphics_spy.log.clear();
    testing::internal::CaptureStdout();
    load_level("missing.xml");
    EXPECT_EQ("", paths_spy.log + graphics_spy.log);
    load_level("empty.xml");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ("cleared ", paths_spy.log);
    EXPECT_EQ("cleared ", graphics_spy.log);
    editor->pages[3] = &editor->paths_page;
    editor->pages[4] = &editor->graphics_page;
}

TEST_F(c_application_state_editor_gl, only_the_current_page_hears_page_events)
{
    if (skipped)
        return;
    // The camera page resets the view on its own event, and only while it
    // is current; a tab event queued behind it still switches afterwards.
    ASSERT_TRUE(click_control("camera"));
    editor->view.camera.position = {1.0f, 2.0f, 3.0f};
    editor->view.ui.events.add(c_editor_substate_camera::EVENT_RESET);
    editor->view.ui.events.add(3);
    step();
    EXPECT_NEAR(40.0f, distance(editor->view.camera.position, {0.0f, 0.0f, 0.0f}), 1e-3f);
    EXPECT_EQ(&editor->physics_page, editor->current_page);

    editor->view.camera.position = {1.0f, 2.0f, 3.0f};
    editor->view.ui.events.add(c_editor_substate_camera::EVENT_RESET);
    step();
    EXPECT_FLOAT_EQ(3.0f, editor->view.camera.position.z) << "the hidden camera page heard the event";
}

TEST_F(c_application_state_editor_gl, space_pans_alt_orbits_the_wheel_moves_and_m_cycles_the_debug_views)
{
    if (skipped)
        return;
    c_editor_view& view = editor->view;
    const mm_vec3 start = view.camera.position;
    const mm_vec3 forward = view.camera.rotation.rows[2];
    // A notch moves the camera an eighth of the way to the origin.
    wheel(1);
    EXPECT_NEAR(5.0f, distance(start, view.camera.position), 1e-4f);
    EXPECT_GT(mm_vec3_dot(view.camera.position - start, forward), 0.0f);

    const mm_vec3 before_pan = view.camera.position;
    move_by(10, 0);
    EXPECT_FLOAT_EQ(0.0f, distance(before_pan, view.camera.position)) << "no pan without Space";
    key(KEY_SPACE, PRESS);
    move_by(10, 0);
    EXPECT_NEAR(0.5f, distance(before_pan, view.camera.position), 1e-4f);
    key(KEY_SPACE, RELEASE);
    move_by(10, 0);
    EXPECT_NEAR(0.5f, distance(before_pan, view.camera.position), 1e-4f);

    // A middle click on the ground picks the pivot; Alt turns about it.
    move_to(WINDOW_WIDTH / 2, WINDOW_HEIGHT / 2);
    button(BUTTON_MIDDLE, PRESS);
    const mm_vec3 pivot = editor->orbit_pivot;
    EXPECT_NEAR(0.0f, pivot.z, 1e-3f);
    const float radius = distance(view.camera.position, pivot);
    key(KEY_LEFT_ALT, PRESS);
    move_by(30, 5000);
    EXPECT_FLOAT_EQ(1.3f, view.pitch);
    EXPECT_NEAR(radius, distance(view.camera.position, pivot), 1e-2f);
    key(KEY_LEFT_ALT, RELEASE);
    button(BUTTON_MIDDLE, RELEASE);

    // Looking away from +z, a middle click leaves the pivot where it was.
    view.pitch = 0.0f;
    view.yaw = 3.14159265f;
    c_editor_set_rotation(&view);
    view.camera.position = {0.0f, 0.0f, -5.0f};
    button(BUTTON_MIDDLE, PRESS);
    button(BUTTON_MIDDLE, RELEASE);
    EXPECT_FLOAT_EQ(0.0f, distance(pivot, editor->orbit_pivot));

    for (int press = 0; press < 8; ++press) {
        tap_key(KEY_M);
        EXPECT_EQ((press + 1) % 8, view.renderer.get_debug_view());
        frame();
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), last_gl_error);
}

TEST_F(c_application_state_editor_gl, a_focused_name_box_takes_space_alt_and_m)
{
    if (skipped)
        return;
    ASSERT_TRUE(click_control("file"));
    ASSERT_TRUE(click_element(editor->file_page.name_box));
    ASSERT_TRUE(editor->file_page.name_box->focused);
    for (int code : {KEY_SPACE, KEY_LEFT_ALT, KEY_M})
        key(code, PRESS);
    EXPECT_FALSE(editor->camera_move);
    EXPECT_FALSE(editor->view.alt_held);
    EXPECT_EQ(0, editor->view.renderer.get_debug_view());
}

// The editor with the font the program ships.
class c_application_state_editor_font_gl : public c_application_state_editor_gl {
protected:
    void add_content() override { link_shipped_font(); }
};

// At 1280 x 720 every button label of every page, hidden or shown, is laid
// out at the editor's one label scale and fits within its button's width;
// the tabs are cells of the pages' grid.
TEST_F(c_application_state_editor_font_gl, every_label_fits_its_button_at_one_scale)
{
    if (skipped)
        return;
    std::vector<mm_ui_element_button_push*> buttons;
    collect_buttons(&editor->view.ui, &buttons);
    ASSERT_GT(buttons.size(), 12u);
    for (const mm_ui_element_button_push* button : buttons) {
        SCOPED_TRACE(button->text.data());
        EXPECT_FLOAT_EQ(C_EDITOR_LABEL_SCALE, button->label.slots[0].scale);
        EXPECT_GT(button->label.width, 0.0f);
        EXPECT_LT(button->label.width, button->width);
    }
    const mm_ui_element_button_push* graphics = dynamic_cast<mm_ui_element_button_push*>(find_control("graphics"));
    ASSERT_NE(nullptr, graphics);
    EXPECT_FLOAT_EQ(c_editor_substate::TAB_WIDTH, graphics->width);
    EXPECT_FLOAT_EQ(c_editor_substate::TAB_WIDTH / 2.0f, graphics->x);
}

// A level name longer than the file page's box shows its end inside the
// box, clear of the tab column and of the view.
TEST_F(c_application_state_editor_font_gl, a_long_level_name_keeps_inside_its_box)
{
    if (skipped)
        return;
    enter_name("tnh/scene_with_a_long_name.xml");
    const mm_ui_element_editbox* box = editor->file_page.name_box;
    EXPECT_GT(box->shown_from, 0u);
    const float left = box->label_x - box->label.width / 2.0f;
    EXPECT_GT(left, -box->width / 2.0f);
    EXPECT_LT(left + box->label.width, box->width / 2.0f);
}

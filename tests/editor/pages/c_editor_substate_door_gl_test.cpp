// The doors page driven by clicks, hot keys, its boxes and buttons: doors
// made from the typed leaf file, refused without one, their pivot cycled,
// opened, renamed, locked, bound to path nodes and given shroud points.
#include "tests/editor/pages/c_editor_page_fixture.h"

#include "editor/pages/c_editor_substate_door.h"
#include "tests/engine/app/draw_recorder_fixture.h"
#include "engine/ui/mm_ui_element_button_toggle.h"
#include "engine/ui/mm_ui_element_editbox.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Works the page as a user would, then checks the door objects in the scene, the page's boxes and
// toggles, and the saved level text. Tests that need a door get one through create_at, which
// leaves it selected; the buttons and the path and shroud tools then act on the selected door.
// Tools are reached in two ways: a toggle button clicked on and off around a click, or a hot key
// held during it. The last test makes no door and instead calls the page's draw with a recording
// camera to inspect the lines it emits.
const int KEY_SELECT = 'Q';
const int KEY_CREATE = 'W';
const int KEY_PATH_1 = 'A';
const int KEY_PATH_2 = 'S';
const int KEY_SHROUD_1 = 'Z';
const int KEY_BACKSPACE = 259;
const float NEAR = 0.05f;
const char* const LEAF_FILE = "cube.mmm";

class c_editor_substate_door_gl : public c_editor_page_test {
protected:
    void SetUp() override
    {
        c_editor_page_test::SetUp();
        // After an early stop page is still null, so each test looks at skipped before going on.
        if (skipped || HasFatalFailure())
            return;
        click("doors");
        page = &editor->door_page;
    }

    c_scene& scene() { return editor->view.scene; }

    // The box given text; the focus stays until the next click.
    void fill(mm_ui_element_editbox* box, const std::string& text)
    {
        if (!box->focused)
            click(box);
        // Guards the loop below, which would never end if the backspaces did not reach the box. A
        // failure here leaves only this helper, not the calling test.
        ASSERT_TRUE(box->focused);
        while (box->value.length())
            key(KEY_BACKSPACE, PRESS);
        type(text);
    }

    void click_with(std::initializer_list<int> keys, const mm_vec3& point)
    {
        // The keys stay down through the whole click and come up afterwards, so two tools can be
        // active for the same click.
        for (int k : keys)
            key(k, PRESS);
        click_over(point);
        for (int k : keys)
            key(k, RELEASE);
    }

    // A door of name and file made by a click with "create (W)" on; what
    // the click printed.
    std::string create_at(const std::string& name, const std::string& file, const mm_vec3& point)
    {
        fill(page->name_box, name);
        fill(page->file_box, file);
        click("create (W)");
        // Captures just the click over the ground, so the returned text holds nothing printed
        // while typing or switching the tool.
        testing::internal::CaptureStdout();
        click_over(point);
        const std::string printed = testing::internal::GetCapturedStdout();
        // Switches the toggle back off; left on, the next click over the scene would try to make
        // another door.
        click("create (W)");
        return printed;
    }

    c_editor_substate_door* page = nullptr;
};

} // namespace

TEST_F(c_editor_substate_door_gl, create_needs_a_readable_leaf_file_and_selects_the_new_door)
{
    if (skipped)
        return;
    struct refused_case {
        const char* file;
        const char* printed;
    };
    // The message starts with the file name as typed, so an empty name leaves a leading space.
    // Both refusals must add no door and select nothing.
    const refused_case refused[] = {
        {"", " file not found, cannot create door\n"},
        {"missing.mmm", "missing.mmm file not found, cannot create door\n"},
    };
    for (const refused_case& c : refused) {
        SCOPED_TRACE(c.file);
        const std::string printed = create_at("north", c.file, {1.0f, 1.0f, 0.0f});
        EXPECT_NE(std::string::npos, printed.find(c.printed)) << printed;
        EXPECT_EQ(0u, scene().doors.doors.count());
        EXPECT_EQ(nullptr, page->selected_door);
    }

    create_at("north", LEAF_FILE, {1.0f, 2.0f, 0.0f});
    ASSERT_EQ(1u, scene().doors.doors.count());
    c_scene_door_object* door = scene().doors.doors[0];
    EXPECT_EQ(door, page->selected_door);
    EXPECT_STREQ("north", door->name.data());
    EXPECT_STREQ(LEAF_FILE, door->filename.data());
    EXPECT_NEAR(1.0f, door->transform.position.x, NEAR);
    EXPECT_NEAR(2.0f, door->transform.position.y, NEAR);
    EXPECT_FALSE(door->is_open);

    // The pivot wraps both ways; "open" twice closes again; "rename" takes
    // the name box.
    struct pivot_case {
        const char* button;
        int32_t to;
    };
    // Each case starts from the pivot the one before it left: 0 goes down to 5, up to 0 again,
    // then to 1. The pivot therefore runs from 0 to 5.
    for (const pivot_case& c : {pivot_case{"-", 5}, pivot_case{"+", 0}, pivot_case{"+", 1}}) {
        click(c.button);
        EXPECT_EQ(c.to, door->pivot) << c.button;
    }
    click("open");
    EXPECT_TRUE(door->is_open);
    click("open");
    EXPECT_FALSE(door->is_open);
    fill(page->name_box, "south");
    click("rename");
    EXPECT_STREQ("south", door->name.data());
    frame();
    EXPECT_EQ(GLenum(GL_NO_ERROR), last_gl_error);
}

TEST_F(c_editor_substate_door_gl, selecting_shows_the_flags_silently_and_switching_them_posts)
{
    if (skipped)
        return;
    create_at("locked one", LEAF_FILE, {-3.0f, 0.0f, 0.0f});
    c_scene_door_object* locked_door = page->selected_door;
    ASSERT_NE(nullptr, locked_door);
    click("locked");
    ASSERT_TRUE(locked_door->is_locked);
    // A new door is peakable and the toggle starts off: on, then off.
    click("peakable");
    ASSERT_TRUE(locked_door->is_peakable);
    click("peakable");
    ASSERT_FALSE(locked_door->is_peakable);
    // Making the second door moves the selection to it, so the first keeps its flags: locked and
    // not peakable.
    create_at("open one", LEAF_FILE, {3.0f, 0.0f, 0.0f});
    c_scene_door_object* plain_door = page->selected_door;

    // Selecting the plain door first sets the toggles to its flags, the opposite of the other
    // door's, so the next selection has to change both of them.
    click_with({KEY_SELECT}, {3.0f, 0.0f, 0.0f});
    ASSERT_EQ(plain_door, page->selected_door);
    EXPECT_FALSE(page->locked->on);
    EXPECT_TRUE(page->peakable->on);
    EXPECT_STREQ("open one", page->name_box->value.data());
    EXPECT_STREQ(LEAF_FILE, page->file_box->value.data());

    // Selecting the locked door turns the toggle on and posts nothing.
    key(KEY_SELECT, PRESS);
    // Press and release are sent separately and the event queue is read before step() is called
    // below.
    press_over({-3.0f, 0.0f, 0.0f});
    release();
    key(KEY_SELECT, RELEASE);
    ASSERT_EQ(locked_door, page->selected_door);
    EXPECT_TRUE(page->locked->on);
    EXPECT_FALSE(page->peakable->on);
    // Had the toggle posted while being set by the selection, its event would be in this queue; an
    // empty queue passes too.
    for (uint32_t i = 0; i < editor->view.ui.events.count(); ++i)
        EXPECT_NE(int(c_editor_substate_door::EVENT_LOCKED_ON), editor->view.ui.events[i]);
    step();
    EXPECT_FALSE(plain_door->is_locked);

    // One click is enough to unlock because the selection had already turned the toggle on. Had it
    // stayed off, this click would turn it on and the door would remain locked.
    click("locked");
    EXPECT_FALSE(locked_door->is_locked);
    EXPECT_FALSE(page->locked->on);
}

TEST_F(c_editor_substate_door_gl, path_and_shroud_tools_bind_the_selected_door)
{
    if (skipped)
        return;
    // The nodes take positions 0, 1 and 2 in the order they are added. The unused middle one makes
    // east 2 and west 0, so the saved numbers tell the two ends apart.
    c_scene_path_node* west = scene().paths.add_node(-4.0f, 3.0f, 0.0f);
    scene().paths.add_node(0.0f, 3.0f, 0.0f);
    c_scene_path_node* east = scene().paths.add_node(4.0f, 3.0f, 0.0f);
    // Without a door the tools do nothing.
    click_with({KEY_PATH_1, KEY_SHROUD_1}, {4.0f, 3.0f, 0.0f});

    create_at("hall", LEAF_FILE, {0.0f, -2.0f, 0.0f});
    c_scene_door_object* door = page->selected_door;
    ASSERT_NE(nullptr, door);
    // The two keys fill separate ends: A sets path_node_0 and S sets path_node_1. East is bound
    // first, so the result follows the key used and not the order of the nodes.
    click_with({KEY_PATH_1}, {4.0f, 3.0f, 0.0f});
    click_with({KEY_PATH_2}, {-4.0f, 3.0f, 0.0f});
    EXPECT_EQ(east, door->path_node_0);
    EXPECT_EQ(west, door->path_node_1);

    // No shroud node under the click: the flag goes off, the point stays.
    door->is_shroud_0 = true;
    door->shroud_pos_0 = {7.0f, 7.0f, 7.0f};
    click_with({KEY_SHROUD_1}, {-2.0f, -2.0f, 0.0f});
    EXPECT_FALSE(door->is_shroud_0);
    EXPECT_FLOAT_EQ(7.0f, door->shroud_pos_0.x);
    EXPECT_FLOAT_EQ(7.0f, door->shroud_pos_0.z);

    save_level("doors.xml");
    const std::string saved = read_file("data/rom/doors.xml");
    // After the save the door's node numbers match the bound pointers, east as 2 and west as 0,
    // and the file holds the same two values once each.
    EXPECT_EQ(2, door->node_0);
    EXPECT_EQ(0, door->node_1);
    EXPECT_EQ(1, count_of(saved, "node_0=\"2\"")) << saved;
    EXPECT_EQ(1, count_of(saved, "node_1=\"0\"")) << saved;
    // Returns to the doors page so that the step and frame run there with a door bound to both
    // nodes.
    click("doors");
    step();
    frame();
    EXPECT_EQ(GLenum(GL_NO_ERROR), last_gl_error);
}

// Every node of a placed mesh's model is drawn, whatever its render group,
// as its model-space box with a cross at the centre.
TEST_F(c_editor_substate_door_gl, every_node_of_the_placed_meshes_is_drawn)
{
    if (skipped)
        return;
    mm_transform at;
    at.position = {3.0f, 0.0f, 0.0f};
    scene().meshes.add_mesh(context.get(), "cube.mmm", at);
    at.position = {-6.0f, 0.0f, 0.0f};
    scene().meshes.add_mesh(context.get(), "panel.mmm", at);
    step();

    draw_recorder recorder;
    mm_camera* saved = context->current_camera;
    // Lines drawn through the context's current camera now go to the recorder. The old pointer
    // must be put back after the draw, because the recorder is a local and dies with this test.
    context->current_camera = &recorder.camera;
    page->draw(context.get());
    context->current_camera = saved;

    const auto crosses = std::count_if(recorder.lines.begin(), recorder.lines.end(), [](const recorded_line& l) {
        return l.colour == c_editor_substate_door::NODE_CROSS_COLOUR;
    });
    // Counts lines, not crosses: two nodes with two lines each make 4. It has to come before the
    // erase below, which drops the cross lines.
    EXPECT_EQ(4, crosses);
    // Leaves just the lines in the box colour, so that boxes() builds its result from the node
    // boxes alone.
    recorder.lines.erase(std::remove_if(recorder.lines.begin(), recorder.lines.end(),
                                        [](const recorded_line& l) {
                                            return l.colour != c_editor_substate_door::NODE_BOX_COLOUR;
                                        }),
                         recorder.lines.end());
    const std::vector<recorded_box> boxes = recorder.boxes();
    // In the order the meshes were added, cube then panel. The placements at x = 3 and x = -6 do
    // not show in these numbers because the boxes are in model space.
    const struct {
        mm_vec3 min, max;
    } expected[] = {
        {{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}},
        {{-c_editor_page_files::PANEL_HALF, -c_editor_page_files::PANEL_HALF, 0.0f},
         {c_editor_page_files::PANEL_HALF, c_editor_page_files::PANEL_HALF, 0.0f}},
    };
    ASSERT_EQ(2u, boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(expected[i].min.x, boxes[i].min.x);
        EXPECT_FLOAT_EQ(expected[i].min.y, boxes[i].min.y);
        EXPECT_FLOAT_EQ(expected[i].max.x, boxes[i].max.x);
        // Tells the two shapes apart in depth: the cube reaches z = 1 while the flat panel stays
        // at 0.
        EXPECT_FLOAT_EQ(expected[i].max.z, boxes[i].max.z);
    }
}

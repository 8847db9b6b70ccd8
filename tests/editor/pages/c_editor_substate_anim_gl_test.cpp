// The anim page driven by clicks, drags, hot keys and its boxes: props made
// from a typed model file, refused without one, their speed kept to 16
// bits, flipped, and scaled by a drag that restarts the idle clip.
#include "tests/editor/pages/c_editor_page_fixture.h"

#include "editor/pages/c_editor_substate_anim.h"
#include "tests/engine/app/mm_unit_context_fixture.h"
#include "tests/engine/model/mm_model_files_fixture.h"
#include "engine/ui/mm_ui_element_editbox.h"

#include <gtest/gtest.h>

namespace {

// Drives the editor with simulated keys and clicks, then reads the outcome from the page's boxes
// and the scene's prop list. SetUp writes the model file and opens the page before keeping a
// pointer to it. create_at is the way in for both tests: it types a file name, switches the create
// tool on for one click over the ground and hands back what that click printed. A click that
// succeeds leaves the new prop selected, and the later speed, flip and resize steps act on that
// selection.
const int KEY_SELECT = 'Q';
const int KEY_RESIZE = 'Y';
const int KEY_BACKSPACE = 259;
const char* const MODEL_FILE = "props/lamp.xml";

// One node swinging on its "idle_01" clip.
std::string lamp_model()
{
    using namespace mm_model_files;
    return list_xml("materials", material_xml("blank.bmp")) +
           list_xml("graphics", graphic_xml("lamp", 0, -0.5f, -1, 0.5f, 0)) +
           list_xml("nodes", node_xml("lamp", 0, "-1", {}, {0, 2, 0, 0})) +
           list_xml("graphs", anim_xml("idle_01", 0, {{0, {{0, {0, 0, 0, -0.5f}}, {100, {0, 0, 0, 0.5f}}}}}, {}));
}

class c_editor_substate_anim_gl : public c_editor_page_test {
protected:
    void SetUp() override
    {
        c_editor_page_test::SetUp();
        // Stopping here leaves page null, which is why the tests return on skipped before they use
        // it.
        if (skipped || HasFatalFailure())
            return;
        mm_unit_context::write_content(MODEL_FILE, lamp_model());
        click("anim");
        page = &editor->anim_page;
    }

    c_scene_anim& anims() { return editor->view.scene.anims; }

    // The box given text; the focus stays until the next click.
    void fill(mm_ui_element_editbox* box, const std::string& text)
    {
        if (!box->focused)
            click(box);
        ASSERT_TRUE(box->focused);
        // Ends only when the box is empty, so the backspaces have to reach it; without the focus
        // check above, an unfocused box would keep this looping forever.
        while (box->value.length())
            key(KEY_BACKSPACE, PRESS);
        type(text);
    }

    // A click with "create (W)" on under the typed file; what it printed.
    std::string create_at(const std::string& file, const mm_vec3& point)
    {
        fill(page->file_name, file);
        click("create (W)");
        testing::internal::CaptureStdout();
        click_over(point);
        const std::string printed = testing::internal::GetCapturedStdout();
        // The button is a toggle: this second click turns the tool off, so later clicks over the
        // scene do not make more props.
        click("create (W)");
        return printed;
    }

    c_editor_substate_anim* page = nullptr;
};

} // namespace

TEST_F(c_editor_substate_anim_gl, a_new_prop_plays_its_idle_clip_at_speed_256_and_a_missing_file_is_refused)
{
    if (skipped)
        return;
    const std::string printed = create_at("props/missing.xml", {0.0f, 0.0f, 0.0f});
    EXPECT_NE(std::string::npos, printed.find("props/missing.xml file not found, cannot create anim\n")) << printed;
    EXPECT_EQ(0u, anims().anims.count());

    create_at(MODEL_FILE, {2.0f, 1.0f, 0.0f});
    ASSERT_EQ(1u, anims().anims.count());
    c_scene_anim_object* prop = anims().anims[0];
    EXPECT_EQ(prop, page->selected_anim);
    EXPECT_STREQ(MODEL_FILE, prop->filename.data());
    EXPECT_EQ(256, prop->speed);
    EXPECT_FLOAT_EQ(0.001f, prop->scale);
    EXPECT_FALSE(prop->flip);
    EXPECT_NE(nullptr, prop->clip);

    key(KEY_SELECT, PRESS);
    click_over({2.5f, 1.0f, 0.0f});
    key(KEY_SELECT, RELEASE);
    EXPECT_EQ(prop, page->selected_anim);
    EXPECT_STREQ("256", page->speed_box->value.data());

    struct speed_case {
        const char* typed;
        uint16_t stored;
    };
    // The stored speed is the typed number modulo 65536: 70000 - 65536 = 4464, and -1 wraps to
    // 65535. An empty box counts as 0.
    const speed_case cases[] = {{"70000", 4464}, {"300", 300}, {"", 0}, {"-1", 65535}};
    for (const speed_case& c : cases) {
        fill(page->speed_box, c.typed);
        click("set speed");
        EXPECT_EQ(c.stored, prop->speed) << c.typed;
    }

    click("flip");
    EXPECT_TRUE(prop->flip);
    click("flip");
    EXPECT_FALSE(prop->flip);
    frame();
    EXPECT_EQ(GLenum(GL_NO_ERROR), last_gl_error);
}

TEST_F(c_editor_substate_anim_gl, a_resize_drag_scales_by_a_hundredth_per_unit_and_restarts_the_clip)
{
    if (skipped)
        return;
    create_at(MODEL_FILE, {0.0f, -2.0f, 0.0f});
    c_scene_anim_object* prop = page->selected_anim;
    ASSERT_NE(nullptr, prop);
    step();
    step();
    // The clip time must have left 0 before the drag, or the later check for 0 could not tell a
    // restart from a clip that never ran.
    ASSERT_NE(0, prop->time) << "the clip runs";

    key(KEY_RESIZE, PRESS);
    int x0, y0, x1, y1;
    pixel_of({-5.0f, 0.0f, 0.0f}, &x0, &y0);
    pixel_of({5.0f, 0.0f, 0.0f}, &x1, &y1);
    drag(x0, y0, x1, y1);
    key(KEY_RESIZE, RELEASE);
    // Ten units to the right give a factor of 1 + 10 / 100 = 1.1, so 0.001 becomes 0.0011. The
    // tolerance of a tenth of a percent leaves room for end points rounded to whole pixels.
    EXPECT_NEAR(0.0011f, prop->scale, 0.0011f * 0.001f);
    EXPECT_EQ(0, prop->time);
    EXPECT_NE(nullptr, prop->clip);
    // After the restart the instance must still refer to the model held by this same prop; the
    // step and frame below then run and draw it.
    EXPECT_EQ(&prop->model, prop->instance.model);
    step();
    frame();
    EXPECT_EQ(GLenum(GL_NO_ERROR), last_gl_error);
}

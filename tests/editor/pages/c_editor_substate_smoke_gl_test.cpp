// The smoke page driven by clicks, drags, hot keys and its boxes: sheets
// made from a typed BMP with its aspect, refused without one, the speed set
// on every second click of its toggle, and the tools' precedence.
#include "tests/editor/pages/c_editor_page_fixture.h"

#include "editor/pages/c_editor_substate_smoke.h"
#include "engine/ui/mm_ui_element_button_toggle.h"
#include "engine/ui/mm_ui_element_editbox.h"

#include <gtest/gtest.h>

namespace {

const int KEY_SELECT = 'Q';
const int KEY_MOVE_XY = 'R';
const int KEY_RESIZE = 'Y';
const int KEY_BACKSPACE = 259;
const float NEAR = 0.05f;
const char* const TEXTURE_FILE = "smoke.bmp";

class c_editor_substate_smoke_gl : public c_editor_page_test {
protected:
    void SetUp() override
    {
        c_editor_page_test::SetUp();
        if (skipped || HasFatalFailure())
            return;
        mm_mesh_files::write_content(TEXTURE_FILE,
                                     mm_mesh_files::bmp_bytes(256, 128, [](int32_t, int32_t) { return 0x808080u; }));
        click("smoke");
        page = &editor->smoke_page;
    }

    c_scene_smoke& smoke() { return editor->view.scene.smoke; }

    // The box given text; the focus stays until the next click.
    void fill(mm_ui_element_editbox* box, const std::string& text)
    {
        if (!box->focused)
            click(box);
        ASSERT_TRUE(box->focused);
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
        click("create (W)");
        return printed;
    }

    void drag_with(std::initializer_list<int> keys, const mm_vec3& from, const mm_vec3& to)
    {
        for (int k : keys)
            key(k, PRESS);
        int x0, y0, x1, y1;
        pixel_of(from, &x0, &y0);
        pixel_of(to, &x1, &y1);
        drag(x0, y0, x1, y1);
        for (int k : keys)
            key(k, RELEASE);
    }

    c_editor_substate_smoke* page = nullptr;
};

} // namespace

TEST_F(c_editor_substate_smoke_gl, a_sheet_takes_its_aspect_from_the_texture_and_a_missing_one_is_refused)
{
    if (skipped)
        return;
    const std::string printed = create_at("missing.bmp", {0.0f, 0.0f, 0.0f});
    EXPECT_NE(std::string::npos, printed.find("missing.bmp file not found, cannot create smoke effect\n")) << printed;
    EXPECT_EQ(0u, smoke().effects.count());
    EXPECT_EQ("", create_at("", {0.0f, 0.0f, 0.0f})) << "an empty box creates nothing, silently";
    EXPECT_EQ(0u, smoke().effects.count());

    create_at(TEXTURE_FILE, {2.0f, 1.0f, 0.0f});
    ASSERT_EQ(1u, smoke().effects.count());
    c_scene_smoke_effect* sheet = smoke().effects[0];
    EXPECT_EQ(sheet, page->selected_effect);
    EXPECT_STREQ(TEXTURE_FILE, sheet->filename.data());
    EXPECT_FLOAT_EQ(2.0f, sheet->texture_aspect);
    EXPECT_FLOAT_EQ(1.0f, sheet->width);
    EXPECT_FLOAT_EQ(1.0f, sheet->height);
    EXPECT_FLOAT_EQ(0.01f, sheet->scroll_speed);
    EXPECT_NE(nullptr, sheet->texture);
    EXPECT_NEAR(2.0f, sheet->position.x, NEAR);
    EXPECT_NEAR(1.0f, sheet->position.y, NEAR);
    step();
    frame();
    EXPECT_EQ(GLenum(GL_NO_ERROR), last_gl_error);
}

TEST_F(c_editor_substate_smoke_gl, the_speed_applies_on_every_second_click_and_an_empty_box_gives_zero)
{
    if (skipped)
        return;
    create_at(TEXTURE_FILE, {0.0f, 0.0f, 0.0f});
    c_scene_smoke_effect* sheet = page->selected_effect;
    ASSERT_NE(nullptr, sheet);
    struct speed_case {
        const char* typed;
        float after_first;
        float after_second;
    };
    const speed_case cases[] = {{"0.5", 0.01f, 0.5f}, {"", 0.5f, 0.0f}, {"0.25", 0.0f, 0.25f}};
    for (const speed_case& c : cases) {
        SCOPED_TRACE(c.typed);
        fill(page->speed_box, c.typed);
        click("set speed");
        EXPECT_TRUE(page->set_speed->on);
        EXPECT_FLOAT_EQ(c.after_first, sheet->scroll_speed);
        click("set speed");
        EXPECT_FLOAT_EQ(c.after_second, sheet->scroll_speed);
    }

    // Select shows the speed.
    key(KEY_SELECT, PRESS);
    click_over({0.5f, 0.0f, 0.0f});
    key(KEY_SELECT, RELEASE);
    EXPECT_STREQ("0.250000", page->speed_box->value.data());
}

TEST_F(c_editor_substate_smoke_gl, a_move_wins_over_a_resize_and_a_resize_may_turn_negative)
{
    if (skipped)
        return;
    create_at(TEXTURE_FILE, {0.0f, 0.0f, 0.0f});
    c_scene_smoke_effect* sheet = page->selected_effect;
    ASSERT_NE(nullptr, sheet);
    const mm_vec3 at = sheet->position;
    drag_with({KEY_MOVE_XY, KEY_RESIZE}, {0.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 0.0f});
    EXPECT_FLOAT_EQ(1.0f, sheet->width);
    EXPECT_FLOAT_EQ(1.0f, sheet->height);
    EXPECT_NEAR(at.x + 2.0f, sheet->position.x, NEAR);
    EXPECT_NEAR(at.y + 1.0f, sheet->position.y, NEAR);

    drag_with({KEY_RESIZE}, {0.0f, 0.0f, 0.0f}, {-3.0f, 2.0f, 0.0f});
    EXPECT_NEAR(-2.0f, sheet->width, NEAR);
    EXPECT_NEAR(3.0f, sheet->height, NEAR);
    step();
    frame();
    EXPECT_EQ(GLenum(GL_NO_ERROR), last_gl_error);
}

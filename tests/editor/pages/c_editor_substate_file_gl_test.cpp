// The file page driven by typing and clicks: a level loaded, edited on the
// physics page and saved twice over, a name that cannot be read and one of
// a level's folder, the doors' links after a load and a selection that
// outlives its box.
#include "tests/editor/state/c_editor_fixture.h"

#include "game/world/c_scene_path_link.h"
#include "game/world/c_scene_physics_box.h"
#include "tests/engine/app/mm_unit_context_fixture.h"
#include "engine/ui/mm_ui_element_text.h"
#include "tests/game/world/c_scene_level_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const int KEY_MAX_XY = 87; // W

class c_editor_substate_file_gl : public c_editor_fixture {
protected:
    void SetUp() override
    {
        c_editor_fixture::SetUp();
        if (skipped)
            return;
        mm_unit_context::write_content("tex/scene.xml", c_scene_full_level);
    }

    c_scene& scene() { return editor->view.scene; }

    // The level's static box: half size 0.5 about the origin.
    c_scene_physics_box* static_box()
    {
        for (auto* n = scene().physics.boxes.head(); n; n = n->next)
            if (n->payload->mass == 0.0f)
                return n->payload;
        return nullptr;
    }

    void click_over(const mm_vec3& p)
    {
        int x = 0;
        int y = 0;
        ASSERT_TRUE(window_point(p, &x, &y));
        click_at(x, y);
    }

    void drag_over(const mm_vec3& from, const mm_vec3& to)
    {
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        ASSERT_TRUE(window_point(from, &x0, &y0));
        ASSERT_TRUE(window_point(to, &x1, &y1));
        drag(x0, y0, x1, y1);
    }
};

} // namespace

TEST_F(c_editor_substate_file_gl, a_level_loaded_edited_and_saved_twice_over_gives_the_same_bytes)
{
    if (skipped)
        return;
    testing::internal::CaptureStdout(); // the level's meshes and sounds are missing
    load_level("tex/scene.xml");
    ASSERT_EQ(2u, scene().physics.boxes.count());
    ASSERT_TRUE(click_control("physics"));
    click_over({0.0f, 0.0f, 0.0f});
    c_scene_physics_box* box = static_box();
    ASSERT_NE(nullptr, box);
    ASSERT_EQ(box, editor->physics_page.selected);
    key(KEY_MAX_XY, PRESS);
    drag_over({0.0f, -4.0f, 0.0f}, {1.0f, -4.0f, 0.0f});
    key(KEY_MAX_XY, RELEASE);
    EXPECT_FLOAT_EQ(1.0f, box->half_size.x);
    EXPECT_FLOAT_EQ(0.5f, box->transform.position.x);

    save_level("a.xml");
    load_level("a.xml");
    save_level("b.xml");
    testing::internal::GetCapturedStdout();

    const std::string a = read_file("data/rom/a.xml");
    const std::string b = read_file("data/rom/b.xml");
    ASSERT_NE("<missing>", a);
    EXPECT_EQ(a, b);
    ASSERT_EQ(2u, scene().physics.boxes.count());
    box = static_box();
    ASSERT_NE(nullptr, box);
    EXPECT_FLOAT_EQ(1.0f, box->half_size.x);
    EXPECT_FLOAT_EQ(0.5f, box->transform.position.x);
    EXPECT_EQ(2u, scene().doors.doors.count());
}

// The scene stays and the page says what was tried; a load that works
// takes the note away.
TEST_F(c_editor_substate_file_gl, a_name_that_cannot_be_read_keeps_the_scene_and_says_so)
{
    if (skipped)
        return;
    testing::internal::CaptureStdout();
    load_level("tex/scene.xml");
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(2u, scene().physics.boxes.count());
    const c_editor_substate_file& page = editor->file_page;
    EXPECT_STREQ("", page.note_text.data());

    mm_unit_context::write_content("broken.xml", "<scene><physics>");
    mm_unit_context::write_content("broken/scene.xml", "<physics/>");
    for (const char* name : {"tex/missing.xml", "", "broken.xml", "tex/scene.xml/", "broken", "no_folder/"}) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStdout();
        load_level(name);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, printed.find(std::string("c_editor_substate_file: cannot read ") + name + "\n"))
            << printed;
        EXPECT_EQ(2u, scene().physics.boxes.count());
        EXPECT_EQ(2u, scene().doors.doors.count());
        const std::string note = std::string("nothing loaded: cannot read \"") + name + "\"";
        EXPECT_EQ(note, page.note_text.data());
        EXPECT_EQ(int(note.size()), page.note->char_count);
    }

    testing::internal::CaptureStdout();
    load_level("tex/scene.xml");
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ("", page.note_text.data());
    EXPECT_EQ(0, page.note->char_count);
}

// A save says in one line on the page whether it wrote and under what name,
// whatever the note held before: a name that is a folder or none at all
// writes nothing, and a save that works replaces the note of a failed load.
TEST_F(c_editor_substate_file_gl, a_save_says_whether_it_wrote_and_under_what_name)
{
    if (skipped)
        return;
    testing::internal::CaptureStdout();
    load_level("tex/scene.xml");
    testing::internal::GetCapturedStdout();
    mm_unit_context::write_content("cpl/scene.xml", c_scene_full_level);
    const c_editor_substate_file& page = editor->file_page;
    const struct {
        const char* load_first; // or null
        const char* name;
        bool written;
    } cases[] = {
        {nullptr, "cpl", false},
        {nullptr, "", false},
        {"tex/missing.xml", "saved.xml", true},
        {nullptr, "cpl/", false},
        {"tex/missing.xml", "cpl/scene.xml", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        if (c.load_first) {
            load_level(c.load_first);
            ASSERT_EQ(0u, std::string(page.note_text.data()).find("nothing loaded"));
        }
        save_level(c.name);
        const std::string printed = testing::internal::GetCapturedStdout();
        const std::string note = std::string(c.written ? "saved \"" : "nothing saved: cannot write \"") + c.name + "\"";
        EXPECT_EQ(note, page.note_text.data());
        EXPECT_EQ(int(note.size()), page.note->char_count);
        EXPECT_FLOAT_EQ(page.note->text.line_height, page.note->text.height) << "one line";
        const bool logged = printed.find(std::string("c_editor_substate_file: cannot write ") + c.name + "\n") !=
                            std::string::npos;
        EXPECT_EQ(!c.written, logged) << printed;
        if (c.written) {
            EXPECT_NE(std::string::npos, read_file(std::string("data/rom/") + c.name).find("<scene"));
        }
    }
    EXPECT_EQ(2u, scene().physics.boxes.count()) << "a save changes nothing in the scene";
}

// "cpl" names the folder of "cpl/scene.xml": typed with or without the
// closing slash, it loads that level. A name that reads as a level file,
// with or without an extension, is taken as it stands.
TEST_F(c_editor_substate_file_gl, a_level_folder_loads_its_scene_file)
{
    if (skipped)
        return;
    mm_unit_context::write_content("cpl/scene.xml", c_scene_full_level);
    mm_unit_context::write_content(
        "one_box", "<scene><physics><boxes><box mass=\"0\"><half_size x=\"1\" y=\"1\" z=\"1\"/></box></boxes></physics></scene>");
    const struct {
        const char* name;
        uint32_t boxes;
    } cases[] = {{"cpl", 2}, {"cpl/", 2}, {"one_box", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        load_level("");
        load_level(c.name);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.boxes, scene().physics.boxes.count());
        EXPECT_STREQ("", editor->file_page.note_text.data());
        EXPECT_EQ(std::string::npos, printed.find(std::string("cannot read ") + c.name + "\n")) << printed;
    }
}

TEST_F(c_editor_substate_file_gl, after_a_load_each_door_sets_its_links_from_its_open_state)
{
    if (skipped)
        return;
    testing::internal::CaptureStdout();
    load_level("tex/scene.xml");
    testing::internal::GetCapturedStdout();
    // "front" stands open between "start" and "middle"; "hatch" is shut
    // between the unnamed node and "middle".
    const c_scene_path& paths = scene().paths;
    const c_scene_path_link* open_link = paths.find_link(mm_string("start"), mm_string("middle"));
    ASSERT_NE(nullptr, open_link);
    EXPECT_TRUE(open_link->passable);
    EXPECT_TRUE(open_link->opposite->passable);
    const c_scene_path_link* shut_link = paths.find_link(mm_string(""), mm_string("middle"));
    ASSERT_NE(nullptr, shut_link);
    EXPECT_FALSE(shut_link->passable);
    EXPECT_FALSE(shut_link->opposite->passable);
}

TEST_F(c_editor_substate_file_gl, a_selected_box_is_forgotten_when_a_level_is_loaded)
{
    if (skipped)
        return;
    ASSERT_TRUE(click_control("physics"));
    ASSERT_TRUE(click_control("create"));
    ASSERT_NE(nullptr, editor->physics_page.selected);
    testing::internal::CaptureStdout();
    load_level("tex/scene.xml");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(nullptr, editor->physics_page.selected);

    // Drawn and dragged on, the page touches no deleted box.
    ASSERT_TRUE(click_control("physics"));
    for (int i = 0; i < 3; ++i) {
        step();
        frame();
    }
    key(KEY_MAX_XY, PRESS);
    drag_over({0.0f, -4.0f, 0.0f}, {3.0f, -4.0f, 0.0f});
    key(KEY_MAX_XY, RELEASE);
    frame();
    EXPECT_EQ(GLenum(GL_NO_ERROR), last_gl_error);
}

TEST_F(c_editor_substate_file_gl, broken_level_files_load_without_a_fault_and_the_editor_goes_on)
{
    if (skipped)
        return;
    testing::internal::CaptureStdout();
    for (const auto& level : c_scene_corrupt_levels()) {
        SCOPED_TRACE(level.first);
        mm_unit_context::write_content("broken/scene.xml", level.second);
        load_level("tex/scene.xml");
        load_level("broken/scene.xml");
        ASSERT_TRUE(click_control("physics"));
        click_control("create");
        step();
        frame();
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(GLenum(GL_NO_ERROR), last_gl_error);
}

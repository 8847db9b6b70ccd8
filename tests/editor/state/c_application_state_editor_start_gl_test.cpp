// The whole program run in process over the built run folder: from the main
// menu, F2 opens the editor through the application's editor maker; the
// editor shows its tabs, takes a tab click and renders without a GL error.
#include "editor/state/c_application_state_editor.h"
#include "game/app/c_program.h"
#include "game/states/c_application_state_menu.h"
#include "tests/engine/files/mm_work_folder_fixture.h"
#include "tests/engine/gpu/mm_gl_fixture.h"
#include "tests/game/app/c_collector_fixture.h"
#include "engine/app/mm_window.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "platform/net/mm_socket.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <typeinfo>
#include <unistd.h>

namespace {

const int KEY_F2 = 291;
// The "camera" tab, the second of the column: centred 0.08 units from the
// left edge and 0.12 below the top, 360 pixels to the unit in a 720-pixel
// high window.
const int CAMERA_TAB_X = 29;
const int CAMERA_TAB_Y = 43;

template <typename S>
S* current(c_program_host* host)
{
    auto* state = host->app.current_state.get();
    return state && typeid(*state) == typeid(S) ? static_cast<S*>(state) : nullptr;
}

bool queues_idle(const c_program_host* host)
{
    return !host->context.resource_queue.has_work() && !host->context.texture_queue.has_work();
}

struct scripted_run {
    static constexpr int MAX_PASSES = 600;

    int passes = 0;
    int idle_passes = 0;
    bool started_in_menu = false;
    bool f2_pressed = false;
    int editor_passes = 0;
    bool editor_reached = false;
    bool tab_bar_shown = false;
    bool tab_clicked = false;
    bool camera_page_current = false;
    GLenum editor_gl_error = GL_NO_ERROR;
};

bool play(c_program_host* host, void* user)
{
    scripted_run* run = static_cast<scripted_run*>(user);
    mm_context* context = &host->context;
    c_app_data* app_data = &host->app.app_data;
    if (run->passes++ == 0) {
        mm_gl_keep_driver_loaded();
        run->started_in_menu = current<c_application_state_menu>(host) != nullptr;
    }
    run->idle_passes = queues_idle(host) ? run->idle_passes + 1 : 0;
    if (auto* menu = current<c_application_state_menu>(host)) {
        if (run->idle_passes >= 2 && !run->f2_pressed) {
            run->f2_pressed = true;
            menu->on_key(context, app_data, KEY_F2, 1);
            menu->on_key(context, app_data, KEY_F2, 0);
        }
    } else if (auto* editor = current<c_application_state_editor>(host)) {
        if (!run->editor_reached) {
            run->editor_reached = true;
            mm_gl_take_error(); // what the menu left
        }
        ++run->editor_passes;
        if (run->idle_passes >= 2 && !run->tab_clicked) {
            run->tab_clicked = true;
            run->tab_bar_shown = editor->tab_bar && editor->tab_bar->visible;
            editor->on_mouse_button(context, app_data, 0, 1, CAMERA_TAB_X, CAMERA_TAB_Y);
            editor->on_mouse_button(context, app_data, 0, 0, CAMERA_TAB_X, CAMERA_TAB_Y);
        } else if (run->tab_clicked && run->idle_passes >= 4) {
            run->camera_page_current = editor->current_page == &editor->camera_page;
            run->editor_gl_error = mm_gl_take_error();
            app_data->next_state_id = 0;
            app_data->change_state = true;
        }
    }
    return run->passes < scripted_run::MAX_PASSES;
}

// Links every entry of the run folder's data/system and data/rom into the
// working folder's, so the program reads the built content while what it
// writes stays in the working folder.
void link_run_content()
{
    for (const char* root : {"data/system", "data/rom"}) {
        const std::string from = std::string(MM_RUN_FOLDER) + "/" + root;
        DIR* dir = opendir(from.c_str());
        ASSERT_NE(nullptr, dir) << from;
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            EXPECT_EQ(0, symlink((from + "/" + name).c_str(), (std::string(root) + "/" + name).c_str())) << name;
        }
        closedir(dir);
    }
}

class c_application_state_editor_start_gl : public mm_work_folder_test {
protected:
    void SetUp() override
    {
        mm_work_folder_test::SetUp();
        if (!mm_gl_require_display()) {
            skipped = true;
            return;
        }
        ASSERT_EQ(0, rmdir("data/rom/script")); // the built tables come in its place
        link_run_content();
        ASSERT_EQ(0, mkdir(user_folder.c_str(), 0755));
        write_file(user_folder + "graphics.xml", "<data fullscreen=\"false\" aniso=\"false\"/>");
        // A language was chosen before: the program starts in the menu.
        write_file(user_folder + "data.xml", "<data format_version=\"1\" lang=\"2\" is_lang_set=\"true\"/>");
    }
    void TearDown() override
    {
        mm_socket_set_redirect(C_COLLECTOR_LOOPBACK, 80, 0);
        mm_work_folder_test::TearDown();
    }

    bool skipped = false;
};

} // namespace

TEST_F(c_application_state_editor_start_gl, f2_in_the_menu_opens_the_editor_which_takes_a_tab_click)
{
    if (skipped)
        return;
    c_collector collectors;
    mm_socket_set_redirect(C_COLLECTOR_LOOPBACK, 80, collectors.port);
    scripted_run run;
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, c_program_run(c_application_state_editor::create, play, &run));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_LT(run.passes, scripted_run::MAX_PASSES) << printed;
    EXPECT_TRUE(run.started_in_menu) << printed;
    EXPECT_TRUE(run.f2_pressed);
    ASSERT_TRUE(run.editor_reached) << printed;
    EXPECT_TRUE(run.tab_bar_shown);
    EXPECT_TRUE(run.camera_page_current);
    EXPECT_EQ(GLenum(GL_NO_ERROR), run.editor_gl_error);
}

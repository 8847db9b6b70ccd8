// The first start of the whole program, in process on the real window
// system over the built run folder's content: the language choice on screen,
// a click on the English flag, the menu it opens over its lit backdrop, the
// menu's quit, and what the following starts show.
#include "game/states/c_application_state_lang.h"
#include "game/states/c_application_state_menu.h"
#include "tests/game/app/c_collector_fixture.h"
#include "game/app/c_program.h"

#include "tests/engine/files/mm_work_folder_fixture.h"
#include "tests/engine/gpu/mm_gl_fixture.h"
#include "engine/files/mm_image.h"
#include "platform/net/mm_socket.h"
#include "engine/app/mm_window.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace {

const int WINDOW_WIDTH = 1280;
const int WINDOW_HEIGHT = 720;
// The English flag is drawn 0.4 x 0.2 units around (-0.9, 0.6); the shorter
// side of the window spans 2 units. The sample lies a little inside its top
// left corner, away from the lettering.
const float UI_WIDTH = 2.0f * float(WINDOW_WIDTH) / float(WINDOW_HEIGHT);
const float SAMPLE_U = 0.15f; // across the flag from its left edge
const float SAMPLE_V = 0.25f; // down the flag from its top edge
const int SAMPLE_X = int((-1.1f + 0.4f * SAMPLE_U) / UI_WIDTH * WINDOW_WIDTH + WINDOW_WIDTH / 2.0f);
const int SAMPLE_Y_DOWN = int((0.5f - (0.7f - 0.2f * SAMPLE_V) / 2.0f) * WINDOW_HEIGHT);
const int ENGLISH_X = int(-0.9f / UI_WIDTH * WINDOW_WIDTH + WINDOW_WIDTH / 2.0f);
const int ENGLISH_Y_DOWN = int((0.5f - 0.6f / 2.0f) * WINDOW_HEIGHT);

// The backdrop is sampled on a coarse grid over the window.
const int GRID_COLUMNS = 8;
const int GRID_ROWS = 5;
const int GRID_POINTS = GRID_COLUMNS * GRID_ROWS;

// What the last frame held at the samples just before its swap.
mm_rgba g_sample;
mm_rgba g_grid[GRID_POINTS];
int g_swaps = 0;

void read_then_swap(GLFWwindow* window)
{
    glReadPixels(SAMPLE_X, WINDOW_HEIGHT - 1 - SAMPLE_Y_DOWN, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &g_sample);
    for (int i = 0; i < GRID_POINTS; ++i) {
        const int x = (i % GRID_COLUMNS * 2 + 1) * WINDOW_WIDTH / (GRID_COLUMNS * 2);
        const int y = (i / GRID_COLUMNS * 2 + 1) * WINDOW_HEIGHT / (GRID_ROWS * 2);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &g_grid[i]);
    }
    ++g_swaps;
    glfwSwapBuffers(window);
}

template <typename S>
bool is(const c_program_host* host)
{
    const auto* state = host->app.current_state.get();
    return state && typeid(*state) == typeid(S);
}

bool queues_idle(const c_program_host* host)
{
    return !host->context.resource_queue.has_work() && !host->context.texture_queue.has_work();
}

void ask_for_state(c_program_host* host, int32_t id)
{
    host->app.app_data.next_state_id = id;
    host->app.app_data.change_state = true;
}

// One run's script, played by the frame hook; every run ends within
// MAX_PASSES passes.
struct scripted_run {
    static constexpr int MAX_PASSES = 600;

    bool click_english = false;
    int passes = 0;
    int idle_passes = 0;
    bool started_in_lang = false;
    bool started_in_menu = false;
    bool sampled = false;
    mm_rgba sample = {};
    bool clicked = false;
    bool reached_menu = false;
    int32_t lang_at_menu = -1;
    bool lang_set_at_menu = false;
    // The first start leaves the menu through its quit event once a frame
    // of the loaded backdrop has been drawn.
    bool quit_from_menu = false;
    int menu_passes = 0;
    bool menu_sampled = false;
    mm_rgba menu_grid[GRID_POINTS] = {};
    mm_rgba menu_clear = {};
    int quit_posted_at = 0;
};

mm_rgba to_rgba(const float* color)
{
    auto channel = [](float c) { return (unsigned char)(std::min(std::max(c, 0.0f), 1.0f) * 255.0f + 0.5f); };
    return {channel(color[0]), channel(color[1]), channel(color[2]), 255};
}

bool play(c_program_host* host, void* user)
{
    scripted_run* run = static_cast<scripted_run*>(user);
    if (run->passes++ == 0) {
        mm_gl_keep_driver_loaded();
        run->started_in_lang = is<c_application_state_lang>(host);
        run->started_in_menu = is<c_application_state_menu>(host);
    }
    // The pass after the one that emptied the queues rendered the state.
    run->idle_passes = queues_idle(host) ? run->idle_passes + 1 : 0;
    if (is<c_application_state_lang>(host) && run->idle_passes >= 2 && !run->sampled) {
        run->sampled = true;
        run->sample = g_sample;
        if (!run->click_english) {
            ask_for_state(host, 0);
            return true;
        }
        run->clicked = true;
        c_application::state_type* state = host->app.current_state.get();
        state->on_mouse_button(&host->context, &host->app.app_data, 0, 1, ENGLISH_X, ENGLISH_Y_DOWN);
        state->on_mouse_button(&host->context, &host->app.app_data, 0, 0, ENGLISH_X, ENGLISH_Y_DOWN);
    } else if (is<c_application_state_menu>(host)) {
        auto* menu = static_cast<c_application_state_menu*>(host->app.current_state.get());
        if (!run->reached_menu) {
            run->reached_menu = true;
            run->lang_at_menu = host->app.app_data.save_data.lang;
            run->lang_set_at_menu = host->app.app_data.save_data.is_lang_set;
            if (!run->quit_from_menu) {
                ask_for_state(host, 0);
                return true;
            }
        }
        // The menu's own queued work is done after a few passes in it.
        if (++run->menu_passes >= 3 && run->idle_passes >= 2 && !run->menu_sampled) {
            run->menu_sampled = true;
            std::copy(g_grid, g_grid + GRID_POINTS, run->menu_grid);
            run->menu_clear = to_rgba(menu->clear_color);
            menu->ui.events.add(12);
            run->quit_posted_at = run->passes;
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

class c_application_state_lang_gl : public mm_work_folder_test {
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
        system = mm_window_system_glfw;
        system.swap_buffers = read_then_swap;
        mm_window_set_system(&system);
    }
    void TearDown() override
    {
        mm_window_set_system(nullptr);
        mm_socket_set_redirect(C_COLLECTOR_LOOPBACK, 80, 0);
        mm_work_folder_test::TearDown();
    }

    // One whole run of the program; what it printed.
    std::string run_program(scripted_run& run)
    {
        g_swaps = 0;
        testing::internal::CaptureStdout();
        EXPECT_EQ(0, c_program_run(nullptr, play, &run));
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_LT(run.passes, scripted_run::MAX_PASSES) << printed;
        return printed;
    }

    // The English flag's own texel under the sample.
    static mm_rgba english_texel()
    {
        mm_file_system files;
        mm_image flag;
        mm_rgba texel = {};
        EXPECT_TRUE(flag.load_bmp(files, mm_file_system::ROOT_CONTENT,
                                  mm_string(c_application_state_lang::flag_files[2])));
        if (flag.width <= 0)
            return texel;
        const int x = int(SAMPLE_U * float(flag.width));
        const int row = flag.height - 1 - int(SAMPLE_V * float(flag.height)); // rows run bottom up
        const unsigned char* p = flag.pixels.data() + size_t(row) * flag.stride + size_t(x) * 4;
        return {p[0], p[1], p[2], 255};
    }

    mm_window_system system;
    bool skipped = false;
};

void expect_near(const mm_rgba& want, const mm_rgba& seen)
{
    const int tolerance = 12; // filtering between texels
    EXPECT_NEAR(want.r, seen.r, tolerance);
    EXPECT_NEAR(want.g, seen.g, tolerance);
    EXPECT_NEAR(want.b, seen.b, tolerance);
}

// The messages a loader prints for a file it cannot use.
void expect_no_loader_message(const std::string& printed)
{
    for (const char* message : {"file not found", "mm_image :", "Failed to compile", "c_local_table:"})
        EXPECT_EQ(std::string::npos, printed.find(message)) << printed;
}

} // namespace

TEST_F(c_application_state_lang_gl, the_first_start_shows_the_flags_and_a_click_on_english_opens_the_menu)
{
    if (skipped)
        return;
    c_collector collectors;
    mm_socket_set_redirect(C_COLLECTOR_LOOPBACK, 80, collectors.port);
    scripted_run first;
    first.click_english = true;
    first.quit_from_menu = true;
    const std::string printed = run_program(first);
    expect_no_loader_message(printed);
    EXPECT_TRUE(first.started_in_lang) << printed;
    ASSERT_TRUE(first.sampled) << printed;
    expect_near(english_texel(), first.sample);
    EXPECT_TRUE(first.reached_menu) << printed;
    EXPECT_EQ(2, first.lang_at_menu);
    EXPECT_TRUE(first.lang_set_at_menu);
    // The quit event ended the program within a pass or two of its posting.
    ASSERT_TRUE(first.menu_sampled) << printed;
    EXPECT_LE(first.passes - first.quit_posted_at, 2) << printed;
    // The lit backdrop covers most of the window around the pages: neither
    // the clear colour nor the black of a frame the scene never reached.
    int backdrop_points = 0;
    for (const mm_rgba& seen : first.menu_grid) {
        const mm_rgba& clear = first.menu_clear;
        const bool cleared = std::abs(seen.r - clear.r) + std::abs(seen.g - clear.g) + std::abs(seen.b - clear.b) <= 12;
        const bool black = seen.r + seen.g + seen.b <= 24;
        if (!cleared && !black)
            ++backdrop_points;
    }
    EXPECT_GE(backdrop_points, GRID_POINTS / 2);

    const std::string saved = read_file(user_folder + "data.xml");
    EXPECT_NE(std::string::npos, saved.find(" lang=\"2\" ")) << saved;
    EXPECT_NE(std::string::npos, saved.find(" is_lang_set=\"true\" ")) << saved;
    const std::vector<std::string> requests = collectors.requests();
    bool menu_exit_event = false;
    bool end_event = false;
    bool end_hit = false;
    for (const std::string& request : requests) {
        menu_exit_event = menu_exit_event || request.find("event_id=6&") != std::string::npos;
        end_event = end_event || request.find("event_id=2&") != std::string::npos;
        end_hit = end_hit || request.find("sc=end&") != std::string::npos;
    }
    EXPECT_TRUE(menu_exit_event) << printed;
    EXPECT_TRUE(end_event) << printed;
    EXPECT_TRUE(end_hit) << printed;

    scripted_run second;
    expect_no_loader_message(run_program(second));
    EXPECT_TRUE(second.started_in_menu);
}

TEST_F(c_application_state_lang_gl, a_start_closed_without_a_click_asks_again_next_time)
{
    if (skipped)
        return;
    c_collector collectors;
    mm_socket_set_redirect(C_COLLECTOR_LOOPBACK, 80, collectors.port);
    scripted_run first;
    run_program(first);
    EXPECT_TRUE(first.started_in_lang);
    EXPECT_TRUE(first.sampled);
    const std::string saved = read_file(user_folder + "data.xml");
    EXPECT_NE(std::string::npos, saved.find(" lang=\"2\" ")) << saved;
    EXPECT_NE(std::string::npos, saved.find(" is_lang_set=\"false\" ")) << saved;

    scripted_run second;
    run_program(second);
    EXPECT_TRUE(second.started_in_lang);
}

/*
 * Runs the program where its window cannot open and expects a result of 0 each time. Two tests
 * call c_program_run in process on a fake window system, with the user folder pointed at a
 * temporary one; the third starts the built program through a shell with no display. What they
 * check is the printed text, the calls the fake recorded and the state of data.xml.
 */
#include "game/app/c_program.h"

#include "tests/game/app/c_collector_fixture.h"
#include "tests/engine/app/mm_fake_window_fixture.h"
#include "platform/net/mm_socket.h"
#include "tests/engine/files/mm_temp_folder_fixture.h"
#include "platform/system/mm_user_folder.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace {

bool g_hook_called = false;

// Returning false ends the loop, so a run that got that far by mistake would stop after one pass
// and leave the flag set.
bool note_hook(c_program_host*, void*)
{
    g_hook_called = true;
    return false;
}

std::string read_whole(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    // The marker tells a file that does not exist from an empty one.
    if (!f)
        return "<missing>";
    std::string bytes;
    char block[256];
    size_t n;
    while ((n = fread(block, 1, sizeof block, f)) > 0)
        bytes.append(block, n);
    fclose(f);
    return bytes;
}

class c_program_test : public mm_fake_window_fixture {
protected:
    void SetUp() override
    {
        mm_fake_window_fixture::SetUp();
        user_folder = folder.path() + "/user/";
        ASSERT_EQ(0, mkdir(user_folder.c_str(), 0755));
        mm_user_folder_set_override(user_folder.c_str());
    }
    void TearDown() override
    {
        mm_user_folder_set_override(nullptr);
        mm_fake_window_fixture::TearDown();
    }

    mm_temp_folder folder;
    std::string user_folder;
};

TEST_F(c_program_test, a_window_that_cannot_open_ends_the_run_without_touching_data_xml)
{
    // Compared byte for byte after the run, so even a rewrite with the same settings in another
    // layout would fail the test.
    const std::string saved = "<data format_version=\"1\" lang=\"4\" is_lang_set=\"true\"/>";
    mm_temp_folder::write(user_folder + "data.xml", saved.data(), saved.size());
    fake.init_result = 0;
    g_hook_called = false;
    c_collector collectors;
    // Set before the run, so that a usage event sent to loopback port 80 would land in the
    // collector, where the last check expects none. Port 0 takes the redirect away again.
    mm_socket_set_redirect(C_COLLECTOR_LOOPBACK, 80, collectors.port);
    testing::internal::CaptureStdout();
    const int result = c_program_run(nullptr, note_hook, nullptr);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(0, result);
    EXPECT_NE(std::string::npos, printed.find("glfwInit() failed\n")) << printed;
    EXPECT_FALSE(g_hook_called);
    EXPECT_EQ(0, fake.count("create_window"));
    EXPECT_EQ(saved, read_whole(user_folder + "data.xml"));
    mm_socket_set_redirect(C_COLLECTOR_LOOPBACK, 80, 0);
    EXPECT_TRUE(collectors.requests().empty());
}

TEST_F(c_program_test, the_window_is_asked_for_under_the_game_s_name)
{
    // Here the window system starts and only the creation fails, so the fake has already recorded
    // the title and the hints.
    fake.create_fails = true;
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, c_program_run(nullptr, note_hook, nullptr));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ("Vanteel Osketh", fake.created_title);
    const std::vector<std::pair<int, std::string>> named = {{GLFW_X11_CLASS_NAME, "Vanteel Osketh"},
                                                            {GLFW_X11_INSTANCE_NAME, "Vanteel Osketh"}};
    EXPECT_EQ(named, fake.string_hints);
}

TEST(c_program, the_built_program_without_a_display_prints_the_failure_and_exits_0)
{
    mm_temp_folder data_home;
    // The quotes keep paths with spaces whole, and 2>&1 brings error output into the one stream
    // popen reads.
    const std::string command = "cd '" + std::string(MM_RUN_FOLDER) +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME='" + data_home.path() +
                                "' '" + MM_APPLICATION_FILE + "' 2>&1";
    FILE* program = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, program);
    std::string printed;
    char block[256];
    size_t n;
    // Reading to the end before pclose keeps the child from blocking on a full pipe.
    while ((n = fread(block, 1, sizeof block, program)) > 0)
        printed.append(block, n);
    const int status = pclose(program);
    // This is the shell's status: that of the program, or a failure if the cd before it did not
    // work.
    ASSERT_TRUE(WIFEXITED(status)) << printed;
    EXPECT_EQ(0, WEXITSTATUS(status)) << printed;
    EXPECT_NE(std::string::npos, printed.find("glfwInit() failed\n")) << printed;
    // Nothing was written into the user's folder.
    EXPECT_EQ("<missing>", read_whole(data_home.path() + "/VanteelOsketh/data.xml"));
}

} // namespace

/*
 * Drives open_window against a fake window library and checks the size and monitor asked for, the
 * order of the start-up steps, and what a failed start prints and leaves behind. Each case puts
 * its answers (monitor, mode, init and GL results) into the fixture's `fake`, opens the window
 * through the capturing helper, then compares what `fake` recorded. Each test runs its whole table
 * on one context and one fake, so recordings must be cleared between cases or counted across them.
 */
#include "engine/app/mm_context.h"
#include "tests/engine/app/mm_fake_window_fixture.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class mm_window_test : public mm_fake_window_fixture {
protected:
    void TearDown() override
    {
        // The window goes first, before the base class takes down its own part of the fixture.
        mm_window_terminate(&context);
        mm_fake_window_fixture::TearDown();
    }

    // Opens the window, capturing what it prints.
    bool open(std::string* printed)
    {
        // The capture is ended before returning, on failure too: gtest allows one stdout capture
        // at a time, and the next case starts another.
        testing::internal::CaptureStdout();
        bool opened = context.open_window("Test Window");
        *printed = testing::internal::GetCapturedStdout();
        return opened;
    }

    mm_context context;
};

using strings = std::vector<std::string>;

// Only the address matters: it gives a distinct non-null monitor to compare, and nothing here
// reads through it.
char g_monitor_object;
GLFWmonitor* const k_monitor = reinterpret_cast<GLFWmonitor*>(&g_monitor_object);

} // namespace

TEST_F(mm_window_test, window_size_follows_the_fullscreen_choice_and_the_monitor)
{
    GLFWvidmode desktop = {};
    desktop.width = 1920;
    desktop.height = 1080;
    struct size_case {
        const char* what;
        bool fullscreen;
        GLFWmonitor* monitor;
        const GLFWvidmode* mode;
        int width, height;
        GLFWmonitor* created_on;
    };
    // The desktop mode sets the size only when fullscreen is chosen and a mode is given, as in the
    // second row; the others fall back to 1280x720. Without a mode the window still goes on the
    // monitor.
    const size_case cases[] = {
        {"windowed", false, k_monitor, &desktop, 1280, 720, nullptr},
        {"fullscreen at the desktop mode", true, k_monitor, &desktop, 1920, 1080, k_monitor},
        {"fullscreen without a mode", true, k_monitor, nullptr, 1280, 720, k_monitor},
        {"fullscreen without a monitor", true, nullptr, nullptr, 1280, 720, nullptr},
    };
    for (const size_case& c : cases) {
        SCOPED_TRACE(c.what);
        context.graphics_settings.fullscreen = c.fullscreen;
        fake.monitor = c.monitor;
        fake.mode = c.mode;
        std::string printed;
        ASSERT_TRUE(open(&printed));
        EXPECT_EQ(printed, "");
        EXPECT_EQ(fake.created_width, c.width);
        EXPECT_EQ(fake.created_height, c.height);
        EXPECT_EQ(fake.created_monitor, c.created_on);
        EXPECT_EQ(fake.created_title, "Test Window");
        const std::vector<std::pair<int, std::string>> named = {{GLFW_X11_CLASS_NAME, "Test Window"},
                                                                {GLFW_X11_INSTANCE_NAME, "Test Window"}};
        EXPECT_EQ(fake.string_hints, named) << "the desktop's class and instance name the window as its title does";
        // Hints left from this case would stand in front of the next case's two and break the
        // comparison.
        fake.string_hints.clear();
        EXPECT_EQ(context.window, mm_fake_window_handle());
        EXPECT_EQ(fake.swap_interval, 1) << "buffers swap in step with the display";
        // Reset so that the next case sees 1 only if its own open sets it.
        fake.swap_interval = 0;
    }
    const strings one_open = {"init",    "create_window",     "make_context_current",
                              "init_gl", "install_callbacks", "set_fixed_gl_state"};
    // The calls are not cleared in the loop, so four opens of six steps give 24 entries. The
    // assertion also guards the iterator range taken below.
    ASSERT_EQ(fake.calls.size(), 4 * one_open.size());
    EXPECT_EQ(strings(fake.calls.begin(), fake.calls.begin() + one_open.size()), one_open);
}

TEST_F(mm_window_test, a_failed_start_prints_its_line_and_leaves_no_window)
{
    struct failure_case {
        int init_result;
        bool create_fails;
        bool gl_result;
        const char* printed;
        strings calls;
    };
    // Each row fails at a later step. A failed init leaves nothing to shut down, so only the later
    // two end with terminate.
    const failure_case cases[] = {
        {0, false, true, "glfwInit() failed\n", {"init"}},
        {1, true, true, "glfwOpenWindow() failed\n", {"init", "create_window", "terminate"}},
        {1, false, false, "glewInit() failed\n",
         {"init", "create_window", "make_context_current", "init_gl", "terminate"}},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.printed);
        fake.calls.clear();
        fake.init_result = c.init_result;
        fake.create_fails = c.create_fails;
        fake.gl_result = c.gl_result;
        std::string printed;
        EXPECT_FALSE(open(&printed));
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(fake.calls, c.calls);
        // Holds for the last row too, where a window had been created before GL failed.
        EXPECT_EQ(context.window, nullptr);
    }
}

/*
 * Draws the loading bar into a real window and checks its pixels. The window system's swap is
 * replaced by one that samples five pixels into g_seen and then swaps, because the back buffer's
 * content is undefined after a swap. The fixture makes a larger second window current for this and
 * gives the context back to its base's window before destroying it.
 */
#include "game/app/c_loading_bar.h"

#include "tests/engine/gpu/mm_gpu_fixture.h"
#include "engine/app/mm_context.h"
#include "engine/app/mm_window.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

namespace {

const int k_side = 256; // tall enough for the bar's 0.1 units to cover pixel rows

struct queued_stand_in : mm_resource {
    mm_string describe() const override { return mm_string("stand-in"); }
};

// What the frame held just before its swap: the centre and the four corners.
mm_rgba g_seen[5];

void read_then_swap(GLFWwindow* window)
{
    // The corner points lie one pixel inside the edges: 1 and 256 - 2 = 254.
    const int points[5][2] = {{k_side / 2, k_side / 2}, {1, 1}, {k_side - 2, 1}, {1, k_side - 2},
                              {k_side - 2, k_side - 2}};
    for (int i = 0; i < 5; ++i)
        glReadPixels(points[i][0], points[i][1], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &g_seen[i]);
    glfwSwapBuffers(window);
}

class c_loading_bar_gl : public mm_gpu_test {
protected:
    void SetUp() override
    {
        mm_gpu_test::SetUp();
        if (!window)
            return;
        copy_basic_shaders();
        big_window = glfwCreateWindow(k_side, k_side, "c_loading_bar", nullptr, nullptr);
        ASSERT_NE(nullptr, big_window);
        glfwMakeContextCurrent(big_window);
        // A copy of the GLFW table with just the swap changed, so the rest of the drawing runs on
        // the real window.
        system = mm_window_system_glfw;
        system.swap_buffers = read_then_swap;
        mm_window_set_system(&system);
    }
    void TearDown() override
    {
        mm_window_set_system(nullptr);
        if (big_window) {
            glfwMakeContextCurrent(window);
            glfwDestroyWindow(big_window);
        }
        mm_gpu_test::TearDown();
    }

    GLFWwindow* big_window = nullptr;
    mm_window_system system;
};

TEST_F(c_loading_bar_gl, half_done_work_shows_a_white_bar_across_the_centre_on_black)
{
    testing::internal::CaptureStdout();
    mm_context context;
    testing::internal::GetCapturedStdout();
    context.window = big_window;
    context.window_width = context.window_height = k_side;
    // The inner scope ends the bar's life while the GL context is still current, so the last error
    // check covers its destruction too.
    context.aspect = 1.0f;
    {
        c_loading_bar bar;
        bar.init(&context);
        ASSERT_NE(0u, bar.program.program) << "the colour program did not link";

        // 1 waiting load, 1 waiting release, 2 loaded: progress 1 - 2/4.
        context.resource_queue.pending_loads.add(new queued_stand_in);
        context.resource_queue.pending_releases.add(new queued_stand_in);
        context.resource_queue.loaded.insert(new queued_stand_in);
        context.resource_queue.loaded.insert(new queued_stand_in);
        bar.draw(&context);
        EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
        const mm_rgba white = {255, 255, 255, 255};
        const mm_rgba black = {0, 0, 0, 255};
        EXPECT_EQ(white, g_seen[0]);
        for (int i = 1; i < 5; ++i)
            EXPECT_EQ(black, g_seen[i]) << "corner " << i;
        EXPECT_EQ(nullptr, context.current_material);

        // Nothing waiting: a black frame with an empty bar.
        context.resource_queue.destroy_all(false);
        // This draw's swap overwrites g_seen, so the centre going from white to black comes from
        // the new frame.
        bar.draw(&context);
        EXPECT_EQ(black, g_seen[0]);
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
    // The fixture owns big_window and destroys it in TearDown, so the context lets go of it first.
    context.window = nullptr;
}

} // namespace

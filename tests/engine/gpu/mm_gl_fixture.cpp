/*
 * Gives each GL test a fresh hidden window and takes it down afterwards. SetUp first probes for a
 * display, then initialises GLFW again, creates the window, makes its context current and only
 * then starts GLEW, which needs that context. When a step fails, window may stay null, and
 * TearDown copes with that.
 */
#include "tests/engine/gpu/mm_gl_fixture.h"
#include "engine/app/mm_window.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <ostream>

namespace {

// A set but empty CI counts as not in CI; other values count, even "0".
bool in_ci()
{
    const char* ci = getenv("CI");
    return ci && *ci;
}

// Both macros affect only this function's flow, so callers must still return by themselves.
void report_no_display(const char* why)
{
    if (in_ci())
        ADD_FAILURE() << "no display in CI: " << why;
    else
        GTEST_SKIP_(why);
}

// RTLD_NOLOAD touches only libraries already in memory, and RTLD_NODELETE pins them there.
// Returning 0 lets the walk go on to the next library.
int keep_driver_library(dl_phdr_info* info, size_t, void*)
{
    if (info->dlpi_name && strstr(info->dlpi_name, "/dri/"))
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

} // namespace

void mm_gl_keep_driver_loaded()
{
    dl_iterate_phdr(keep_driver_library, nullptr);
}

void PrintTo(const mm_rgba& colour, std::ostream* out)
{
    *out << "rgba(" << int(colour.r) << ", " << int(colour.g) << ", " << int(colour.b) << ", "
         << int(colour.a) << ")";
}

bool mm_gl_require_display()
{
    const char* display = getenv("DISPLAY");
    if (!display || !*display) {
        report_no_display("DISPLAY is not set; run under xvfb-run");
        return false;
    }
    if (!mm_window_system_glfw.init()) {
        report_no_display("glfwInit failed");
        return false;
    }
    // This was only a probe, so a caller that wants GLFW must initialise it again.
    glfwTerminate();
    return true;
}

GLenum mm_gl_take_error()
{
    GLenum first = glGetError();
    if (first == GL_NO_ERROR)
        return first;
    // A lost context keeps reporting; bound the drain.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }
    return first;
}

void mm_gl_fixture::SetUp()
{
    if (!mm_gl_require_display())
        return;
    ASSERT_TRUE(mm_window_system_glfw.init());
    // Hints persist between window creations, so earlier ones are cleared first.
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    window = glfwCreateWindow(SIZE, SIZE, "mm_gl_fixture", nullptr, nullptr);
    ASSERT_NE(window, nullptr) << "no OpenGL 2.1 window could be created";
    glfwMakeContextCurrent(window);
    GLenum glew = glewInit();
    ASSERT_EQ(glew, GLenum(GLEW_OK)) << glewGetErrorString(glew);
    mm_gl_keep_driver_loaded();
    // GLEW may leave an error behind on some drivers; start each test clean.
    mm_gl_take_error();
    glViewport(0, 0, SIZE, SIZE);
}

void mm_gl_fixture::TearDown()
{
    if (window) {
        // The context is released before its window is destroyed.
        glfwMakeContextCurrent(nullptr);
        glfwDestroyWindow(window);
        window = nullptr;
    }
    glfwTerminate();
}

mm_rgba mm_gl_fixture::read_pixel(int x, int y) const
{
    mm_rgba pixel = {0, 0, 0, 0};
    read_pixels(x, y, 1, 1, &pixel.r);
    return pixel;
}

void mm_gl_fixture::read_pixels(int x, int y, int width, int height, uint8_t* out) const
{
    // Rows are packed without padding, so out needs width * height * 4 bytes: 24 for 3 x 2.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
}

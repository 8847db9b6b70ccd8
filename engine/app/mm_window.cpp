#include "engine/app/mm_window.h"

#include "engine/app/mm_context.h"
#include "engine/app/mm_input.h"

#include <GL/glew.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cassert>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// A busy X server can refuse a connection for a moment (its queue of waiting
// connections is full), so a start with a display set tries a few times
// before it reports the failure. Without a display it fails at once.
int glfw_init_retrying()
{
    const int attempts = 5;
    for (int attempt = 1;; ++attempt) {
        if (glfwInit())
            return GLFW_TRUE;
        const char* display = getenv("DISPLAY");
        if (attempt == attempts || !display || !*display)
            return GLFW_FALSE;
        std::this_thread::sleep_for(std::chrono::milliseconds(20 * attempt));
    }
}

void glfw_install_callbacks(GLFWwindow* window)
{
    glfwSetKeyCallback(window, mm_input_on_key);
    glfwSetCharCallback(window, mm_input_on_char);
    glfwSetMouseButtonCallback(window, mm_input_on_mouse_button);
    glfwSetCursorPosCallback(window, mm_input_on_cursor_pos);
    glfwSetScrollCallback(window, mm_input_on_scroll);
}

bool gl_init()
{
    return glewInit() == GLEW_OK;
}

// Culling and the alpha test are configured here but switched on by the
// renderers that need them.
void gl_set_fixed_state()
{
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_COLOR_MATERIAL);
    glCullFace(GL_BACK);
    glShadeModel(GL_SMOOTH);
    glLineWidth(1.3f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
}

void gl_set_clear_colour_black()
{
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

void gl_clear_colour_and_depth()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void gl_begin_frame(uint32_t width, uint32_t height)
{
    // The window is bound before the clear: a frame buffer loaded since the
    // last frame may still be bound, and the clear must not land there.
    glEnable(GL_DEPTH_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, GLsizei(width), GLsizei(height));
}

void gl_end_frame()
{
    glDisable(GL_DEPTH_TEST);
}

const mm_window_system* g_system = &mm_window_system_glfw;

} // namespace

const mm_window_system mm_window_system_glfw = {
    glfw_init_retrying,
    glfwTerminate,
    glfwGetPrimaryMonitor,
    glfwGetVideoMode,
    glfwWindowHintString,
    glfwCreateWindow,
    glfwMakeContextCurrent,
    glfw_install_callbacks,
    glfwPollEvents,
    glfwWindowShouldClose,
    glfwSwapBuffers,
    glfwSwapInterval,
    glfwGetWindowSize,
    glfwGetFramebufferSize,
    glfwGetCursorPos,
    glfwJoystickPresent,
    glfwGetJoystickAxes,
    glfwGetJoystickButtons,
    gl_init,
    gl_set_fixed_state,
    gl_set_clear_colour_black,
    gl_clear_colour_and_depth,
    gl_begin_frame,
    gl_end_frame,
};

const mm_window_system* mm_window_get_system()
{
    return g_system;
}

void mm_window_set_system(const mm_window_system* system)
{
    g_system = system ? system : &mm_window_system_glfw;
}

void mm_window_terminate(mm_context* context)
{
    assert(context && "mm_window_terminate: pass the context that opened the window");
    g_system->terminate();
    context->window = nullptr;
    context->window_terminated = true;
    mm_input& global = mm_input_global;
    global.clear_events();
}

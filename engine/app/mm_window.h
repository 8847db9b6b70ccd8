// The window system: every call the engine makes to GLFW, plus the few fixed
// GL calls of the main loop's frame, behind one table of functions.
//
// The program uses mm_window_system_glfw (GLFW 3 and real GL). Unit tests
// install a stand-in with mm_window_set_system, so the main loop, the
// context's window measurements and the input poll run without a display.
// The table in use is process-wide; change it only while no window is open.
//
// The window itself is owned by mm_context (opened by open_window) and ended
// by mm_window_terminate, which also tells the context that GL is gone.
//
// Main thread only.
#pragma once

#include <cstdint>

struct GLFWwindow;
struct GLFWmonitor;
struct GLFWvidmode;
class mm_context;

struct mm_window_system {
    // GLFW: the calls and results are GLFW 3's.
    int (*init)();
    void (*terminate)();
    GLFWmonitor* (*get_primary_monitor)();
    const GLFWvidmode* (*get_video_mode)(GLFWmonitor* monitor);
    // A text hint for the next create_window (GLFW_X11_CLASS_NAME, ...).
    void (*window_hint_string)(int hint, const char* value);
    GLFWwindow* (*create_window)(int width, int height, const char* title, GLFWmonitor* monitor,
                                 GLFWwindow* share);
    void (*make_context_current)(GLFWwindow* window);
    void (*install_callbacks)(GLFWwindow* window);
    void (*poll_events)();
    int (*window_should_close)(GLFWwindow* window);
    void (*swap_buffers)(GLFWwindow* window);
    // Of the current context: 1 swaps in step with the display where the
    // driver allows it; drivers that cannot keep swapping at once.
    void (*swap_interval)(int interval);
    void (*get_window_size)(GLFWwindow* window, int* width, int* height);
    void (*get_framebuffer_size)(GLFWwindow* window, int* width, int* height);
    void (*get_cursor_pos)(GLFWwindow* window, double* x, double* y);
    int (*joystick_present)(int joystick);
    const float* (*get_joystick_axes)(int joystick, int* count);
    const unsigned char* (*get_joystick_buttons)(int joystick, int* count);

    // GL: loads the entry points (true on success), then the fixed state of
    // a new window; the frame's fixed calls.
    bool (*init_gl)();
    void (*set_fixed_gl_state)();
    // Clear colour (0, 0, 0, 0).
    void (*set_clear_colour_black)();
    void (*clear_colour_and_depth)();
    // Depth test on, framebuffer 0, clear colour and depth, viewport.
    void (*begin_frame)(uint32_t width, uint32_t height);
    // Depth test off.
    void (*end_frame)();
};

extern const mm_window_system mm_window_system_glfw;

const mm_window_system* mm_window_get_system();
// Null restores mm_window_system_glfw.
void mm_window_set_system(const mm_window_system* system);

// Terminates GLFW (destroying the window), empties the global input record,
// and marks the context's window as gone: from then on nothing makes a GL
// call on the context's behalf.
void mm_window_terminate(mm_context* context);

#include "tests/engine/app/mm_fake_window_fixture.h"

#include "platform/system/mm_clock.h"
#include "engine/app/mm_input.h"

#include <algorithm>
#include <cstring>

namespace {

mm_fake_window* g_fake = nullptr;
char g_window_object;

mm_fake_window& fake()
{
    return *g_fake;
}

void record(const char* call)
{
    fake().calls.push_back(call);
}

int fake_init()
{
    record("init");
    return fake().init_result;
}

void fake_terminate()
{
    record("terminate");
}

GLFWmonitor* fake_primary_monitor()
{
    return fake().monitor;
}

const GLFWvidmode* fake_video_mode(GLFWmonitor*)
{
    return fake().mode;
}

void fake_window_hint_string(int hint, const char* value)
{
    fake().string_hints.push_back({hint, value});
}

GLFWwindow* fake_create_window(int width, int height, const char* title, GLFWmonitor* monitor, GLFWwindow*)
{
    record("create_window");
    fake().created_width = width;
    fake().created_height = height;
    fake().created_title = title;
    fake().created_monitor = monitor;
    // The call and its arguments are recorded above even when creation is set to fail, so a failed
    // attempt can be checked too.
    return fake().create_fails ? nullptr : mm_fake_window_handle();
}

void fake_make_context_current(GLFWwindow*)
{
    record("make_context_current");
}

void fake_install_callbacks(GLFWwindow*)
{
    record("install_callbacks");
}

void fake_poll_events()
{
    record("poll_events");
    // An empty std::function throws when called, so a test without input leaves on_poll unset.
    if (fake().on_poll)
        fake().on_poll();
}

int fake_window_should_close(GLFWwindow*)
{
    return fake().should_close;
}

void fake_swap_buffers(GLFWwindow*)
{
    record("swap_buffers");
}

void fake_swap_interval(int interval)
{
    fake().swap_interval = interval;
}

void fake_window_size(GLFWwindow*, int* width, int* height)
{
    *width = fake().width;
    *height = fake().height;
}

void fake_framebuffer_size(GLFWwindow*, int* width, int* height)
{
    *width = fake().framebuffer_width;
    *height = fake().framebuffer_height;
}

void fake_cursor_pos(GLFWwindow*, double* x, double* y)
{
    *x = fake().cursor_x;
    *y = fake().cursor_y;
}

int fake_joystick_present(int)
{
    return fake().joystick_present;
}

const float* fake_joystick_axes(int, int* count)
{
    *count = int(fake().axes.size());
    // The pointer refers to the test's own vector and holds until the test changes it.
    return fake().axes.empty() ? nullptr : fake().axes.data();
}

const unsigned char* fake_joystick_buttons(int, int* count)
{
    *count = int(fake().buttons.size());
    return fake().buttons.empty() ? nullptr : fake().buttons.data();
}

bool fake_init_gl()
{
    record("init_gl");
    return fake().gl_result;
}

void fake_set_fixed_gl_state()
{
    record("set_fixed_gl_state");
}

void fake_set_clear_colour_black()
{
    record("set_clear_colour_black");
}

void fake_clear_colour_and_depth()
{
    record("clear_colour_and_depth");
}

void fake_begin_frame(uint32_t width, uint32_t height)
{
    record("begin_frame");
}

void fake_end_frame()
{
    record("end_frame");
}

// Filled by position, so the entries must follow the member order of mm_window_system. Neighbours
// with the same signature can be swapped without a compile error.
const mm_window_system k_fake_system = {
    fake_init,
    fake_terminate,
    fake_primary_monitor,
    fake_video_mode,
    fake_window_hint_string,
    fake_create_window,
    fake_make_context_current,
    fake_install_callbacks,
    fake_poll_events,
    fake_window_should_close,
    fake_swap_buffers,
    fake_swap_interval,
    fake_window_size,
    fake_framebuffer_size,
    fake_cursor_pos,
    fake_joystick_present,
    fake_joystick_axes,
    fake_joystick_buttons,
    fake_init_gl,
    fake_set_fixed_gl_state,
    fake_set_clear_colour_black,
    fake_clear_colour_and_depth,
    fake_begin_frame,
    fake_end_frame,
};

uint32_t fake_clock()
{
    return g_fake->now_ms;
}

void reset_global_input()
{
    mm_input& global = mm_input_global;
    global.clear_events();
    global.cursor_x = 0;
    global.cursor_y = 0;
    // Gamepad events are queued only for changes, so a button left pressed here would hide a press
    // in the next test.
    memset(&global.gamepad, 0, sizeof(global.gamepad));
}

} // namespace

int mm_fake_window::count(const std::string& call) const
{
    // Whole names are compared, so counting "init" does not include "init_gl".
    return int(std::count(calls.begin(), calls.end(), call));
}

GLFWwindow* mm_fake_window_handle()
{
    return reinterpret_cast<GLFWwindow*>(&g_window_object);
}

void mm_fake_window_fixture::SetUp()
{
    g_fake = &fake;
    mm_window_set_system(&k_fake_system);
    mm_clock_set_source(fake_clock);
    reset_global_input();
}

void mm_fake_window_fixture::TearDown()
{
    reset_global_input();
    mm_clock_set_source(nullptr);
    mm_window_set_system(nullptr);
    // Cleared last, after the clock and the table that read through it are taken out.
    g_fake = nullptr;
}

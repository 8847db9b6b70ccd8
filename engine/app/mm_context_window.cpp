// mm_context: the window, its measurements and the input poll.
#include "engine/app/mm_context.h"

#include "engine/app/mm_window.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstdio>

namespace {

const int k_window_width = 1280;
const int k_window_height = 720;
const int k_gamepad = 0; // joystick 0 of the window system

} // namespace

bool mm_context::open_window(const char* name)
{
    const mm_window_system* system = mm_window_get_system();
    if (!system->init()) {
        printf("glfwInit() failed\n");
        return false;
    }
    int width = k_window_width;
    int height = k_window_height;
    GLFWmonitor* monitor = nullptr;
    if (graphics_settings.fullscreen) {
        monitor = system->get_primary_monitor();
        if (monitor) {
            if (const GLFWvidmode* mode = system->get_video_mode(monitor)) {
                width = mode->width;
                height = mode->height;
            }
        }
    }
    // A desktop's task bar and window list name the window by its X11 class
    // and instance as well as by its title; other window systems ignore them.
    system->window_hint_string(GLFW_X11_CLASS_NAME, name);
    system->window_hint_string(GLFW_X11_INSTANCE_NAME, name);
    window = system->create_window(width, height, name, monitor, nullptr);
    if (!window) {
        printf("glfwOpenWindow() failed\n");
        system->terminate();
        return false;
    }
    system->make_context_current(window);
    if (!system->init_gl()) {
        printf("glewInit() failed\n");
        system->terminate();
        window = nullptr;
        return false;
    }
    window_terminated = false;
    // No more frames than the display shows, where the driver allows it;
    // game time keeps to the clock either way.
    system->swap_interval(1);
    system->install_callbacks(window);
    system->set_fixed_gl_state();
    return true;
}

void mm_context::reset_input_cursor(mm_input* frame_input)
{
    double x = 0.0;
    double y = 0.0;
    if (window)
        mm_window_get_system()->get_cursor_pos(window, &x, &y);
    frame_input->cursor_x = mm_input_round_position(x);
    frame_input->cursor_y = mm_input_round_position(y);
    frame_input->cursor_dx = 0;
    frame_input->cursor_dy = 0;
    frame_input->wheel = 0;
    // The callbacks measure motion from the global record's position; start
    // it here too, so the first motion is not a jump from (0, 0).
    mm_input_global.cursor_x = frame_input->cursor_x;
    mm_input_global.cursor_y = frame_input->cursor_y;
}

void mm_context::poll_input(mm_input* frame_input)
{
    const mm_window_system* system = mm_window_get_system();
    system->poll_events();
    mm_gamepad_state& gamepad = frame_input->gamepad;
    gamepad.present = system->joystick_present(k_gamepad) > 0;
    if (gamepad.present) {
        int axis_count = 0;
        const float* axes = system->get_joystick_axes(k_gamepad, &axis_count);
        int button_count = 0;
        const unsigned char* buttons = system->get_joystick_buttons(k_gamepad, &button_count);
        mm_input_read_gamepad(&gamepad, axes, axis_count, buttons, button_count);
    }
    frame_input->take_global_events();
}

void mm_context::get_window_size(uint32_t* width, uint32_t* height, uint32_t* framebuffer_width_out,
                                 uint32_t* framebuffer_height_out)
{
    *width = 0;
    *height = 0;
    *framebuffer_width_out = 0;
    *framebuffer_height_out = 0;
    if (!window)
        return;
    const mm_window_system* system = mm_window_get_system();
    int w = 0, h = 0, fw = 0, fh = 0;
    system->get_window_size(window, &w, &h);
    system->get_framebuffer_size(window, &fw, &fh);
    if (w > 0)
        *width = uint32_t(w);
    if (h > 0)
        *height = uint32_t(h);
    if (fw > 0)
        *framebuffer_width_out = uint32_t(fw);
    if (fh > 0)
        *framebuffer_height_out = uint32_t(fh);
}

bool mm_context::update_window_size()
{
    uint32_t width = 0, height = 0, fb_width = 0, fb_height = 0;
    get_window_size(&width, &height, &fb_width, &fb_height);
    bool changed = width != window_width || height != window_height;
    framebuffer_width = fb_width;
    framebuffer_height = fb_height;
    min_side = width < height ? width : height;
    max_side = width < height ? height : width;
    window_width = width;
    window_height = height;
    if (height)
        aspect = float(width) / float(height);
    else if (aspect == 0.0f)
        aspect = 1.0f;
    return changed;
}

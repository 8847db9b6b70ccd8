#include "engine/app/mm_input.h"
#include "engine/app/mm_window.h"

#include "engine/core/mm_swap.h"

#include <cassert>
#include <cmath>
#include <cstring>

mm_input mm_input_global;

namespace {

// GLFW button index of joystick 0 -> the code the states read. Buttons 6, 14
// and 15 share code 15; codes 11 and 13 are never produced.
const int k_gamepad_remap[] = {4, 5, 6, 7, 10, 12, 15, 14, 8, 9, 1, 2, 3, 0, 15, 15};
static_assert(sizeof(k_gamepad_remap) / sizeof(k_gamepad_remap[0]) == MM_GAMEPAD_BUTTONS,
              "one remapped code per gamepad button");

// GLFW's action values.
const int k_release = 0;
const int k_press = 1;

// Positions and scroll steps are held within +-1e9, so that a wild value
// from the window system can neither overflow the conversion nor a
// difference of two positions.
const double k_input_limit = 1e9;

int clamp_to_int(double v)
{
    if (!(v > -k_input_limit))
        return int(-k_input_limit);
    if (v > k_input_limit)
        return int(k_input_limit);
    return int(v);
}

void push_event(mm_paged_array<mm_input_event*>& queue, int code, int action)
{
    mm_input_event* event = new mm_input_event;
    event->code = code;
    event->action = action;
    queue.add(event);
}

void empty_bytes(mm_paged_array<uint8_t>& queue)
{
    mm_paged_array<uint8_t> empty;
    mm_swap(queue, empty);
}

} // namespace

mm_input::mm_input()
    : cursor_x(0), cursor_y(0), cursor_dx(0), cursor_dy(0), wheel(0)
{
    memset(&gamepad, 0, sizeof(gamepad));
}

mm_input::~mm_input()
{
    key_events.delete_all();
    mouse_button_events.delete_all();
    gamepad_button_events.delete_all();
}

void mm_input::take_global_events()
{
    mm_input& global = mm_input_global;
    assert(this != &global && "mm_input::take_global_events: call it on the frame record");
    mm_swap(key_events, global.key_events);
    mm_swap(mouse_button_events, global.mouse_button_events);
    mm_swap(gamepad_button_events, global.gamepad_button_events);
    mm_swap(characters, global.characters);
    cursor_x = global.cursor_x;
    cursor_y = global.cursor_y;
    cursor_dx += global.cursor_dx;
    cursor_dy += global.cursor_dy;
    wheel += global.wheel;
    global.cursor_dx = 0;
    global.cursor_dy = 0;
    global.wheel = 0;
}

void mm_input::clear_events()
{
    key_events.delete_all();
    mouse_button_events.delete_all();
    gamepad_button_events.delete_all();
    empty_bytes(characters);
    cursor_dx = 0;
    cursor_dy = 0;
    wheel = 0;
}

int mm_input_gamepad_code(uint32_t button_index)
{
    assert(button_index < MM_GAMEPAD_BUTTONS && "mm_input_gamepad_code: index past the 16 read buttons");
    return k_gamepad_remap[button_index];
}

void mm_input_read_gamepad(mm_gamepad_state* state, const float* axes, int axis_count,
                           const unsigned char* buttons, int button_count)
{
    uint32_t axis_n = axes && axis_count > 0 ? uint32_t(axis_count) : 0;
    state->axis_count = axis_n < MM_GAMEPAD_AXES ? axis_n : MM_GAMEPAD_AXES;
    for (uint32_t i = 0; i < state->axis_count; ++i)
        state->axes[i] = axes[i];

    uint32_t button_n = buttons && button_count > 0 ? uint32_t(button_count) : 0;
    state->button_count = button_n < MM_GAMEPAD_BUTTONS ? button_n : MM_GAMEPAD_BUTTONS;
    // A code shared by several buttons is pressed while any of them is; an
    // event is queued only when that combined state changes, in the order of
    // each code's first button.
    bool seen[MM_GAMEPAD_BUTTONS] = {};
    for (uint32_t i = 0; i < state->button_count; ++i) {
        int code = k_gamepad_remap[i];
        if (seen[code])
            continue;
        seen[code] = true;
        uint8_t pressed = 0;
        for (uint32_t j = i; j < state->button_count; ++j) {
            if (k_gamepad_remap[j] == code && buttons[j] != 0)
                pressed = 1;
        }
        if (state->buttons[code] != pressed) {
            push_event(mm_input_global.gamepad_button_events, code, pressed);
            state->buttons[code] = pressed;
        }
    }
}

int mm_input_round_position(double v)
{
    return clamp_to_int(floor(v + 0.5));
}

void mm_input_push_key_event(int code, int action)
{
    push_event(mm_input_global.key_events, code, action);
}

void mm_input_push_mouse_button_event(int code, int action)
{
    push_event(mm_input_global.mouse_button_events, code, action);
}

void mm_input_on_key(GLFWwindow*, int key, int, int action, int)
{
    if (action == k_release)
        mm_input_push_key_event(key, 0);
    else if (action == k_press)
        mm_input_push_key_event(key, 1);
}

void mm_input_on_char(GLFWwindow*, unsigned int code_point)
{
    mm_input_global.characters.add(uint8_t(code_point & 0xFF));
}

void mm_input_on_mouse_button(GLFWwindow* window, int button, int action, int)
{
    // The window system drops a motion that ends on the point it last warped
    // the cursor to (the window's centre), so a press reads the cursor where
    // it is; otherwise a click there lands where the last reported motion
    // ended.
    if (window) {
        double x = 0.0;
        double y = 0.0;
        mm_window_get_system()->get_cursor_pos(window, &x, &y);
        mm_input_on_cursor_pos(window, x, y);
    }
    mm_input_push_mouse_button_event(button, action);
}

void mm_input_on_cursor_pos(GLFWwindow*, double x, double y)
{
    mm_input& global = mm_input_global;
    int nx = mm_input_round_position(x);
    int ny = mm_input_round_position(y);
    global.cursor_dx += nx - global.cursor_x;
    global.cursor_dy += ny - global.cursor_y;
    global.cursor_x = nx;
    global.cursor_y = ny;
}

void mm_input_on_scroll(GLFWwindow*, double, double y_offset)
{
    float steps = floorf(float(y_offset) + 0.5f);
    mm_input_global.wheel += clamp_to_int(steps);
}

// mm_input: one frame's input — key, mouse-button and gamepad-button events,
// typed characters, the cursor, scroll and the gamepad state.
//
// Two records exist. The global one, mm_input_global, is a static object
// that only the window callbacks (below), mm_context::poll_input and
// mm_window_terminate touch. The frame record lives in mm_context: once per
// normal pass poll_input swaps the global queues into it (take_global_events)
// and the main loop delivers it to the current state (dispatch) and empties
// it again. The queues own their events.
//
// Codes: GLFW key codes, GLFW mouse-button numbers, and the remapped gamepad
// codes of mm_input_gamepad_code. Actions: 1 press, 0 release (mouse buttons
// pass GLFW's action through). Cursor values are whole window pixels.
//
// Main thread only.
#pragma once

#include "engine/core/mm_paged_array.h"

#include <cstdint>

struct GLFWwindow;
class mm_context;
template <typename D>
class mm_application_base;

struct mm_input_event {
    int code;
    int action;
};

static const uint32_t MM_GAMEPAD_AXES = 8;
static const uint32_t MM_GAMEPAD_BUTTONS = 16;

struct mm_gamepad_state {
    bool present;
    float axes[MM_GAMEPAD_AXES];
    uint32_t axis_count;
    uint8_t buttons[MM_GAMEPAD_BUTTONS]; // by remapped code, 1 pressed
    uint32_t button_count;
};

class mm_input {
public:
    mm_input();
    ~mm_input();
    mm_input(const mm_input&) = delete;
    mm_input& operator=(const mm_input&) = delete;

    // Frame record: takes over the global record's queues (exchanging the
    // storage) and cursor position, and adds its deltas, which go to 0 there.
    void take_global_events();

    // Frame record: delivers everything to the application's current state,
    // in the fixed order motion, mouse buttons, keys, gamepad buttons,
    // characters, gamepad state; then empties the queues and the deltas.
    // Defined in mm_application_base.h.
    template <typename D>
    void dispatch(mm_context* context, mm_application_base<D>* app);

    // Deletes the queued events, empties the queues and zeroes the deltas;
    // the cursor position and the gamepad state stay.
    void clear_events();

    mm_paged_array<mm_input_event*> key_events;
    mm_paged_array<mm_input_event*> mouse_button_events;
    mm_paged_array<mm_input_event*> gamepad_button_events;
    mm_paged_array<uint8_t> characters;
    int cursor_x;
    int cursor_y;
    int cursor_dx;
    int cursor_dy;
    int wheel;
    mm_gamepad_state gamepad;
};

extern mm_input mm_input_global;

// The remapped code of GLFW button index i of joystick 0; i below
// MM_GAMEPAD_BUTTONS.
int mm_input_gamepad_code(uint32_t button_index);

// Compares GLFW's button states of joystick 0 with state->buttons and queues
// a gamepad-button event on the global record for every code whose state
// changed; also copies the axes and both counts (present is set by the
// caller). A code reached by several buttons counts as pressed while any of
// them is.
void mm_input_read_gamepad(mm_gamepad_state* state, const float* axes, int axis_count,
                           const unsigned char* buttons, int button_count);

// A cursor coordinate in whole pixels: floor(v + 0.5).
int mm_input_round_position(double v);

void mm_input_push_key_event(int code, int action);
void mm_input_push_mouse_button_event(int code, int action);

// The window callbacks; they write the global record.
void mm_input_on_key(GLFWwindow* window, int key, int scancode, int action, int modifiers);
void mm_input_on_char(GLFWwindow* window, unsigned int code_point);
void mm_input_on_mouse_button(GLFWwindow* window, int button, int action, int modifiers);
void mm_input_on_cursor_pos(GLFWwindow* window, double x, double y);
void mm_input_on_scroll(GLFWwindow* window, double x_offset, double y_offset);

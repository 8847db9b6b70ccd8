// A stand-in window system for the unit tests: no display, no GL. It hands
// out the results a test sets, records what the engine asked of it, and
// runs a test's synthetic input inside the event poll, the way GLFW runs the
// callbacks. The fixture also installs a manual clock and leaves the global
// input record empty before and after each test.
#pragma once

#include "tests/engine/app/mm_silent_sound_fixture.h"
#include "engine/app/mm_window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct mm_fake_window {
    // Results handed out.
    int init_result = 1;
    bool create_fails = false;
    bool gl_result = true;
    GLFWmonitor* monitor = nullptr;
    const GLFWvidmode* mode = nullptr;
    int width = 1280;
    int height = 720;
    int framebuffer_width = 1280;
    int framebuffer_height = 720;
    double cursor_x = 0.0;
    double cursor_y = 0.0;
    int should_close = 0;
    int joystick_present = 0;
    std::vector<float> axes;
    std::vector<unsigned char> buttons;
    // Runs inside poll_events, where GLFW would call the callbacks.
    std::function<void()> on_poll;

    // What the engine asked.
    int created_width = 0;
    int created_height = 0;
    GLFWmonitor* created_monitor = nullptr;
    std::string created_title;
    std::vector<std::pair<int, std::string>> string_hints; // every text hint given, in order
    int swap_interval = 0; // the last one set
    std::vector<std::string> calls; // one name per call, in order

    uint32_t now_ms = 0; // the manual clock

    int count(const std::string& call) const;
};

// The window handle the stand-in creates.
GLFWwindow* mm_fake_window_handle();

class mm_fake_window_fixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    mm_silent_sound silent_sound; // made before any context of a derived fixture
    mm_fake_window fake;
};

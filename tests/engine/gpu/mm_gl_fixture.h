// The GL test harness: a hidden 64 x 64 window with an OpenGL 2.1 context
// and GLEW loaded, made current for the length of one test.
//
// Without a display (DISPLAY unset, or GLFW cannot start) a test is skipped
// outside CI and fails inside CI (environment variable CI set), so a CI
// machine never passes by skipping. Run the gl label under xvfb-run.
//
// Reads come from the framebuffer bound for reading: the window's back
// buffer unless a test binds a frame buffer of its own.
#pragma once

#include "tests/engine/app/mm_silent_sound_fixture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>

struct GLFWwindow;

struct mm_rgba {
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;
};

inline bool operator==(const mm_rgba& x, const mm_rgba& y)
{
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}

void PrintTo(const mm_rgba& colour, std::ostream* out);

// True when a display exists. Otherwise records a skip (outside CI) or a
// failure (in CI) for the running test and returns false; the caller
// returns at once. Leaves GLFW uninitialised either way.
bool mm_gl_require_display();

// Keeps the GL driver that the current context loaded in memory until the
// process ends. The window system unloads it when it terminates, and leak
// reports from an unloaded driver cannot be told apart from the program's
// own; kept loaded, they carry the driver's name and its suppressions match.
// Call after making a context current.
void mm_gl_keep_driver_loaded();

// Every GL error waiting, drained; the first one, or GL_NO_ERROR.
GLenum mm_gl_take_error();

class mm_gl_fixture : public ::testing::Test {
protected:
    static const int SIZE = 64;

    void SetUp() override;
    void TearDown() override;

    mm_silent_sound silent_sound; // made before any context of a derived fixture

    // The pixel at (x, y), counted from the bottom-left corner.
    mm_rgba read_pixel(int x, int y) const;
    // width x height RGBA pixels, bottom row first, into out.
    void read_pixels(int x, int y, int width, int height, uint8_t* out) const;

    GLFWwindow* window = nullptr;
};

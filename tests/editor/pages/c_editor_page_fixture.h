// The page tests' harness over the editor's: the camera brought 10 units
// from the origin by the wheel (so a window pixel covers about 0.015 units
// of ground and a rounded projection lands within a hundredth of its
// point), and input aimed at world points through their projection.
#pragma once

#include "tests/editor/pages/c_editor_page_files_fixture.h"
#include "tests/editor/state/c_editor_fixture.h"
#include "editor/state/c_editor_tools.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

class c_editor_page_test : public c_editor_fixture {
protected:
    // Wheel notches from 40 units back to 10.
    static const int ZOOM_STEPS = int(30.0f / C_EDITOR_WHEEL_STEP);
    enum : int {
        KEY_LEFT_ALT = 342,
    };

    void SetUp() override
    {
        c_editor_fixture::SetUp();
        if (skipped || HasFatalFailure())
            return;
        wheel(ZOOM_STEPS);
        c_editor_page_files::write_meshes();
    }

    // The window pixel of a world point; the middle of the window when it
    // is behind the camera or off screen (a failure).
    void pixel_of(const mm_vec3& point, int* x, int* y) const
    {
        const bool seen = window_point(point, x, y) && *x >= 0 && *x < WINDOW_WIDTH && *y >= 0 && *y < WINDOW_HEIGHT;
        EXPECT_TRUE(seen) << point.x << ", " << point.y << ", " << point.z;
        if (!seen) {
            *x = WINDOW_WIDTH / 2;
            *y = WINDOW_HEIGHT / 2;
        }
    }

    void move_over(const mm_vec3& point)
    {
        int x, y;
        pixel_of(point, &x, &y);
        move_to(x, y);
    }

    void press_over(const mm_vec3& point)
    {
        move_over(point);
        button(BUTTON_LEFT, PRESS);
    }

    void release() { button(BUTTON_LEFT, RELEASE); }

    void click_over(const mm_vec3& point)
    {
        press_over(point);
        release();
        step();
    }

    // A control that must be shown, clicked (then a step).
    void click(const mm_ui_element* element) { ASSERT_TRUE(click_element(element)); }
    void click(const std::string& label) { ASSERT_TRUE(click_control(label)) << label; }

    static std::string read_file(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    static int count_of(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
};

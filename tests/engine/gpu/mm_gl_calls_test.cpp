/*
 * Swaps the GL call table for a recorder and compares the text of the calls, so order and
 * arguments are checked without a context.
 */
#include "engine/gpu/mm_frame_buffer.h"
#include "engine/gpu/mm_gl_calls.h"
#include "tests/engine/gpu/mm_gl_recorder_fixture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(mm_gl_calls, frame_buffer_clears_go_through_the_table)
{
    mm_gl_recorder recorder;
    mm_frame_buffer frame(32, 16, nullptr, nullptr);
    // Set by hand in place of load, which would need a real GL object.
    frame.frame_buffer = 7;
    // Blue is 0x0F = 15 and alpha 0xFF = 255, giving "0 0 15 255".
    frame.bind_and_clear(0xFF0F0000, false);
    frame.bind_and_clear(0x00000000, true);
    // The two neighbouring zero lines are the first call's reset and the second call's own colour.
    std::vector<std::string> expected = {
        "clear_color 0 0 15 255",
        "bind_frame_buffer 7",
        "viewport 0 0 32 16",
        "clear " + std::to_string(GL_COLOR_BUFFER_BIT),
        "clear_color 0 0 0 0",
        "clear_color 0 0 0 0",
        "bind_frame_buffer 7",
        "viewport 0 0 32 16",
        "clear " + std::to_string(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT),
        "clear_color 0 0 0 0",
    };
    EXPECT_EQ(expected, recorder.calls);
}

TEST(mm_gl_calls, a_texture_unit_bind_selects_the_unit_first)
{
    {
        // The inner scope ends the recorder before the table is checked.
        mm_gl_recorder recorder;
        mm_gl_bind_texture_unit(3, 42);
        EXPECT_EQ((std::vector<std::string> {"active_texture 3", "bind_texture 42"}), recorder.calls);
    }
    EXPECT_EQ(mm_gl_calls_glew.bind_texture, mm_gl().bind_texture) << "the recorder puts the real calls back";
}

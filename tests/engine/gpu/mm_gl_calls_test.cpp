#include "mm_frame_buffer.h"
#include "mm_gl_calls.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every call of the table as one line of text, in order.
std::vector<std::string> recorded;

void record(const std::string& line)
{
    recorded.push_back(line);
}

const mm_gl_calls RECORDER = {
    [](uint32_t capability) { record("enable " + std::to_string(capability)); },
    [](uint32_t capability) { record("disable " + std::to_string(capability)); },
    [](bool write) { record(write ? "depth_mask on" : "depth_mask off"); },
    [](uint32_t source, uint32_t destination) {
        record("blend_func " + std::to_string(source) + " " + std::to_string(destination));
    },
    [](float factor, float units) {
        record("polygon_offset " + std::to_string(int(factor)) + " " + std::to_string(int(units)));
    },
    [](uint32_t frame_buffer) { record("bind_frame_buffer " + std::to_string(frame_buffer)); },
    [](int x, int y, int width, int height) {
        record("viewport " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " "
               + std::to_string(height));
    },
    [](float r, float g, float b, float a) {
        record("clear_color " + std::to_string(int(r * 255.0f + 0.5f)) + " " + std::to_string(int(g * 255.0f + 0.5f))
               + " " + std::to_string(int(b * 255.0f + 0.5f)) + " " + std::to_string(int(a * 255.0f + 0.5f)));
    },
    [](uint32_t mask) { record("clear " + std::to_string(mask)); },
    [](uint32_t unit) { record("active_texture " + std::to_string(unit - GL_TEXTURE0)); },
    [](uint32_t, uint32_t texture) { record("bind_texture " + std::to_string(texture)); },
    [](uint32_t, uint32_t name, int value) { record("tex_parameter " + std::to_string(name) + " " + std::to_string(value)); },
    [](int index_count) { record("draw_triangles " + std::to_string(index_count)); },
};

class mm_gl_calls_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorded.clear();
        mm_gl_set_calls(&RECORDER);
    }
    void TearDown() override { mm_gl_set_calls(nullptr); }
};

} // namespace

TEST_F(mm_gl_calls_test, frame_buffer_clears_go_through_the_table)
{
    mm_frame_buffer frame(32, 16, nullptr, nullptr);
    frame.frame_buffer = 7;
    frame.bind_and_clear(0xFF0F0000, false);
    frame.bind_and_clear(0x00000000, true);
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
    EXPECT_EQ(expected, recorded);
}

TEST_F(mm_gl_calls_test, a_texture_unit_bind_selects_the_unit_first)
{
    mm_gl_bind_texture_unit(3, 42);
    EXPECT_EQ((std::vector<std::string>{"active_texture 3", "bind_texture 42"}), recorded);
    mm_gl_set_calls(nullptr);
    EXPECT_EQ(mm_gl_calls_glew.bind_texture, mm_gl().bind_texture) << "null restores the real calls";
}

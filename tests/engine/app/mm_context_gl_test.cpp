/*
 * Checks the context's binding calls and debug drawing against GL itself: the bindings are read
 * back from the driver and the drawing from pixels. Each test gets a fresh context, made once the
 * fixture has a window and deleted before the fixture is torn down, because its GL work needs that
 * window. The binding test walks one sequence in which the steps start from what earlier ones left
 * bound, so its calls cannot be reordered freely.
 */
#include "engine/gpu/mm_camera.h"
#include "engine/app/mm_context.h"
#include "tests/engine/gpu/mm_gl_fixture.h"
#include "engine/gpu/mm_material.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/gpu/mm_shader_program.h"

#include <gtest/gtest.h>

namespace {

class mm_context_gl : public mm_gl_fixture {
protected:
    void SetUp() override
    {
        mm_gl_fixture::SetUp();
        // With no window there is no GL to build a context on; the pointer then stays null, and
        // deleting null in TearDown does nothing.
        if (!window)
            return;
        testing::internal::CaptureStdout();
        context = new mm_context;
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override
    {
        delete context;
        mm_gl_fixture::TearDown();
    }

    mm_context* context = nullptr;
};

// A linked program that draws nothing in particular: the binding tests only
// look at which program is current.
GLuint make_program()
{
    const char* vertex = "void main() { gl_Position = gl_Vertex; }";
    const char* fragment = "void main() { gl_FragColor = vec4(1.0); }";
    GLuint program = glCreateProgram();
    for (GLenum kind : {GLenum(GL_VERTEX_SHADER), GLenum(GL_FRAGMENT_SHADER)}) {
        GLuint shader = glCreateShader(kind);
        const char* text = kind == GL_VERTEX_SHADER ? vertex : fragment;
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // An attached shader is only marked here; GL frees it once the program that holds it is
        // deleted.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

struct hand_made_program : mm_shader_program {
    hand_made_program() : mm_shader_program(0, "", "") { program = make_program(); }
    ~hand_made_program() override { glDeleteProgram(program); }
};

// Asks GL itself, so a test can tell the context's record of a binding from the real one.
GLint gl_integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

} // namespace

TEST_F(mm_context_gl, bindings_switch_programs_and_buffers_only_when_they_change)
{
    hand_made_program first_program;
    hand_made_program second_program;
    mm_material first;
    mm_material same_program;
    mm_material second;
    first.program = &first_program;
    same_program.program = &first_program;
    second.program = &second_program;
    mm_render_buffer buffer(mm_vertex_format::POSITION, 3, 3);
    buffer.load(context->file_system);

    // Recorded only while no material is bound.
    context->bind_render_buffer(&buffer);
    EXPECT_EQ(context->current_render_buffer, &buffer);
    EXPECT_EQ(gl_integer(GL_ARRAY_BUFFER_BINDING), 0);
    context->bind_render_buffer(nullptr);

    context->bind_material(&first);
    EXPECT_EQ(gl_integer(GL_CURRENT_PROGRAM), GLint(first_program.program));
    context->bind_render_buffer(&buffer);
    EXPECT_EQ(gl_integer(GL_ARRAY_BUFFER_BINDING), GLint(buffer.vertex_buffer.buffer));
    EXPECT_EQ(gl_integer(GL_ELEMENT_ARRAY_BUFFER_BINDING), GLint(buffer.index_buffer.buffer));

    // Same program: the buffers stay bound.
    context->bind_material(&same_program);
    EXPECT_EQ(context->current_render_buffer, &buffer);
    EXPECT_EQ(gl_integer(GL_ARRAY_BUFFER_BINDING), GLint(buffer.vertex_buffer.buffer));

    // Another program: the buffers are let go, to be pointed afresh.
    context->bind_material(&second);
    EXPECT_EQ(gl_integer(GL_CURRENT_PROGRAM), GLint(second_program.program));
    EXPECT_EQ(context->current_render_buffer, nullptr);
    EXPECT_EQ(gl_integer(GL_ARRAY_BUFFER_BINDING), 0);

    // A debug line leaves program 0 and no material, so the next bind
    // selects the program again.
    mm_camera camera;
    context->current_camera = &camera;
    context->draw_line({-1, 0, 0}, {1, 0, 0}, 0xFFFFFFFFu);
    EXPECT_EQ(gl_integer(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(context->current_material, nullptr);
    EXPECT_EQ(context->current_program, nullptr);
    // The same material as before the line: if it were still recorded as current, this bind would
    // be skipped and program 0 would stay.
    context->bind_material(&second);
    EXPECT_EQ(gl_integer(GL_CURRENT_PROGRAM), GLint(second_program.program));

    context->bind_render_buffer(&buffer);
    // Also lets go of the camera, material and buffer, which are locals of this test and end
    // before the context does.
    context->unbind_all();
    EXPECT_EQ(gl_integer(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(gl_integer(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(context->current_material, nullptr);
    EXPECT_EQ(context->current_render_buffer, nullptr);
    EXPECT_EQ(context->current_program, nullptr);
    EXPECT_EQ(context->current_camera, nullptr);
    EXPECT_EQ(mm_gl_take_error(), GLenum(GL_NO_ERROR));
    buffer.unload();
}

TEST_F(mm_context_gl, debug_drawing_uses_the_camera_and_the_colour_bytes)
{
    mm_camera camera; // identity matrices: points are clip coordinates
    context->current_camera = &camera;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    // Red is the lowest byte of the colour word.
    context->draw_triangle({-1, -1, 0}, {3, -1, 0}, {-1, 3, 0}, 0xFF204080u);
    // The triangle reaches past the clip square and covers all of it, so pixels near opposite
    // corners both show the colour. 0xFF204080 reads from the low byte up as red 0x80, green 0x40,
    // blue 0x20 and alpha 0xFF.
    EXPECT_EQ(read_pixel(5, 5), (mm_rgba{0x80, 0x40, 0x20, 0xFF}));
    EXPECT_EQ(read_pixel(60, 60), (mm_rgba{0x80, 0x40, 0x20, 0xFF}));

    // A line through the centre of pixel row 32.
    glClear(GL_COLOR_BUFFER_BIT);
    // The target is 64 pixels high, so row 32 has its centre at 32.5 / 32 - 1 = 0.015625 in clip
    // space; a line there does not sit between two rows.
    const float row = 32.5f / 32.0f - 1.0f;
    context->draw_line({-1, row, 0}, {1, row, 0}, 0xFF00FF00u);
    EXPECT_EQ(read_pixel(10, 32), (mm_rgba{0x00, 0xFF, 0x00, 0xFF}));
    EXPECT_EQ(read_pixel(10, 40), (mm_rgba{0, 0, 0, 0xFF}));

    // A box seen face-on: its z = z0 edges outline the square.
    glClear(GL_COLOR_BUFFER_BIT);
    // The centres of pixels 16 and 48, at -0.484375 and 0.515625. With identity matrices the far
    // face at z = 0.5 falls on the same outline.
    const float lo = 16.5f / 32.0f - 1.0f;
    const float hi = 48.5f / 32.0f - 1.0f;
    context->draw_box({lo, lo, 0}, {hi, hi, 0.5f}, 0xFFFF0000u);
    const mm_rgba blue = {0, 0, 0xFF, 0xFF};
    EXPECT_EQ(read_pixel(32, 16), blue);
    EXPECT_EQ(read_pixel(32, 48), blue);
    EXPECT_EQ(read_pixel(16, 32), blue);
    EXPECT_EQ(read_pixel(48, 32), blue);
    EXPECT_EQ(read_pixel(32, 32), (mm_rgba{0, 0, 0, 0xFF}));
    EXPECT_EQ(mm_gl_take_error(), GLenum(GL_NO_ERROR));
}

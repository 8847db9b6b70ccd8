/*
 * Runs the window code on real GLFW and GL: one test opens a window and checks its size and fixed
 * GL state, the other takes an application host through loading, drawing and a state switch. The
 * set-up writes a graphics.xml that turns fullscreen off, and both tests load it before they open
 * the window. What the drawing state queues on entry is loaded during the first frames, and the
 * state draws after that. Both tests terminate the window while the context still exists, so the
 * context is destroyed with GL already gone.
 */
#include "engine/app/mm_application_host.h"
#include "engine/gpu/mm_camera.h"
#include "tests/engine/gpu/mm_gl_fixture.h"
#include "engine/files/mm_graphics_settings.h"
#include "engine/gpu/mm_material_basic_color.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/gpu/mm_shader_program_color.h"
#include "engine/gpu/mm_texture.h"
#include "tests/engine/files/mm_work_folder_fixture.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A real window through GLFW, in a work folder whose user folder holds the
// graphics.xml a test writes.
class mm_window_gl : public mm_work_folder_test {
protected:
    void SetUp() override
    {
        mm_work_folder_test::SetUp();
        if (!mm_gl_require_display())
            return;
        // mkdir also fails when the folder exists, so this checks that the user folder is new as
        // well as that it can be written to next.
        ASSERT_EQ(0, mkdir(user_folder.c_str(), 0755));
        write_file(user_folder + "graphics.xml", "<data fullscreen=\"false\" aniso=\"false\"/>");
    }

    static void copy_shader(const char* name)
    {
        // The result is ignored, because the second shader copied finds the folder already there.
        mkdir("data/system/shaders", 0755);
        std::ifstream in(std::string(MM_SOURCE_DIR) + "/data/system/shaders/" + name, std::ios::binary);
        // The assert needs a function that returns void, and a failure leaves only this helper,
        // not the test that called it.
        ASSERT_TRUE(in) << name;
        std::stringstream bytes;
        bytes << in.rdbuf();
        write_file(std::string("data/system/shaders/") + name, bytes.str());
    }
};

struct gl_app_data {
    bool change_state = false;
    int next_state_id = 1;
};

// Draws a coloured triangle through the context's bindings and a debug line,
// as a screen would.
struct drawing_state : mm_application_state<gl_app_data> {
    // The context's queues own the objects made here. The state keeps plain pointers for drawing
    // and must not delete them.
    void enter(mm_context* context, gl_app_data*) override
    {
        program = context->queue_load(new mm_shader_program_color);
        material.program = program;
        material.program_color = program;
        triangle = context->queue_load(new mm_render_buffer(mm_vertex_format::POSITION | mm_vertex_format::COLOR, 3, 3));
        const float corners[3][3] = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
        for (int i = 0; i < 3; ++i) {
            // Vertices are interleaved, stride bytes apart: three position floats fill bytes 0 to
            // 11, and the four colour bytes start at 12. Setting each of those to 0xFF gives
            // opaque white.
            unsigned char* vertex = triangle->vertices.data() + i * triangle->vertices.stride();
            memcpy(vertex, corners[i], sizeof corners[i]);
            memset(vertex + 12, 0xFF, 4);
            triangle->indices.data()[i] = uint16_t(i);
        }
        // No such file is put in the work folder. The test expects the load to print this name and
        // the frames to go on without a GL error.
        texture = context->get_texture(mm_file_system::ROOT_CONTENT, "textures/missing.bmp");
    }
    void render(mm_context* context, gl_app_data*) override
    {
        camera.view_proj = mm_mat4();
        // Set before the bind, which hands the current camera to the material. The debug line
        // below also draws nothing without one.
        context->current_camera = &camera;
        context->bind_material(&material);
        material.set_world(mm_transform());
        context->bind_render_buffer(triangle);
        // The null is an offset into the bound index buffer, not a pointer to indices, so the
        // render buffer must be bound first.
        glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
        context->draw_line({-1, 0, 0}, {1, 0, 0}, 0xFF00FF00u);
        ++frames;
    }

    mm_camera camera;
    mm_material_basic_color material;
    mm_shader_program_color* program = nullptr;
    mm_render_buffer* triangle = nullptr;
    mm_texture* texture = nullptr;
    int frames = 0;
};

struct gl_app : mm_application_base<gl_app_data> {
    state_type* create_first_state(mm_context*) override { return new drawing_state; }
    // There is no state to follow, so a requested switch ends with no current state.
    state_type* create_next_state() override { return nullptr; }
    void render(mm_context* context) { current_state->render(context, &app_data); }
};

} // namespace

TEST_F(mm_window_gl, opens_1280_by_720_when_graphics_xml_says_not_fullscreen)
{
    mm_context context;
    testing::internal::CaptureStdout();
    // Loaded before the window opens, because a new context is set to fullscreen until the file
    // says otherwise.
    mm_graphics_settings::load(&context.graphics_settings, &context.file_system);
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(context.graphics_settings.fullscreen);

    ASSERT_TRUE(context.open_window("window test"));
    mm_gl_keep_driver_loaded();
    // GLFW names a monitor only for a fullscreen window, so null means windowed.
    EXPECT_EQ(glfwGetWindowMonitor(context.window), nullptr);
    // The stored sizes start at 0, so the first measurement counts as a change.
    EXPECT_TRUE(context.update_window_size());
    EXPECT_EQ(context.window_width, 1280u);
    EXPECT_EQ(context.window_height, 720u);
    EXPECT_EQ(context.min_side, 720u);
    EXPECT_FLOAT_EQ(context.aspect, 1280.0f / 720.0f);

    // The fixed state every screen starts from.
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    GLint value = 0;
    glGetIntegerv(GL_BLEND_SRC, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &value);
    EXPECT_EQ(value, GL_GREATER);
    // Checked after the state queries, so an error raised by one of them would show here too.
    EXPECT_EQ(mm_gl_take_error(), GLenum(GL_NO_ERROR));

    mm_window_terminate(&context);
    EXPECT_TRUE(context.window_terminated);
}

TEST_F(mm_window_gl, frames_leave_no_gl_error_and_a_switch_to_none_ends_the_loop)
{
    copy_shader("basic_shader_color.glslv");
    copy_shader("basic_shader_color.glslf");
    {
        // The inner scope destroys the host and its context before the fixture's tear-down runs.
        mm_application_host<gl_app> host;
        testing::internal::CaptureStdout();
        mm_graphics_settings::load(&host.context.graphics_settings, &host.context.file_system);
        ASSERT_TRUE(host.init("window test"));
        mm_gl_keep_driver_loaded();
        // The application owns the state, so this pointer must not be used after the switch below.
        auto* state = static_cast<drawing_state*>(host.app.current_state.get());

        // The first passes load what enter queued; then the state draws.
        for (int pass = 0; pass < 4 && host.frame(); ++pass)
            EXPECT_EQ(mm_gl_take_error(), GLenum(GL_NO_ERROR)) << "pass " << pass;
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find("textures/missing.bmp"), std::string::npos) << printed;
        EXPECT_NE(state->program->program, 0u) << printed;
        EXPECT_NE(state->triangle->vertex_buffer.buffer, 0u);
        // Not an exact count, since loading takes up some of the passes.
        EXPECT_GE(state->frames, 1);
        // The material bound in render does not stay current once the frame is over.
        EXPECT_EQ(host.context.current_material, nullptr);

        host.app.app_data.change_state = true;
        host.app.app_data.next_state_id = 0;
        // The switch finds no next state, so frame returns false, which ends the loop.
        EXPECT_FALSE(host.frame());
        EXPECT_EQ(host.app.current_state.get(), nullptr);
        // The program and the triangle wait in this queue and the texture in its own. They are
        // only marked for release so far, not yet deleted.
        EXPECT_EQ(host.context.resource_queue.pending_releases.count(), 2u);
        EXPECT_EQ(host.context.texture_queue.pending_releases.count(), 1u);
        EXPECT_EQ(mm_gl_take_error(), GLenum(GL_NO_ERROR));

        // Shutdown: the window goes first; nothing after it touches GL.
        mm_window_terminate(&host.context);
    }
}

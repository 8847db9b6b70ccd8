/*
 * Draws two batched quads and one thick line, then compares chosen pixels with the colours
 * expected there. The geometry is written into CPU-side buffers first, the context's queues are
 * then stepped until neither has work left, and only after that is anything drawn. Batch and line
 * share one material and one colour program, so what differs between them is their vertex data.
 */
#include "engine/app/mm_context.h"
#include "tests/engine/gpu/mm_gpu_fixture.h"
#include "engine/gpu/mm_material_basic_color.h"
#include "engine/gpu/mm_quad.h"
#include "engine/gpu/mm_quad_batch.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/gpu/mm_shader_program_color.h"
#include "engine/gpu/mm_texture.h"
#include "engine/math/mm_transform.h"
#include "engine/ui/mm_ui.h"

#include <string>

namespace {

using mm_quad_gl = mm_gpu_test;

const mm_rgba BLACK = {0, 0, 0, 255};
const mm_rgba RED = {255, 0, 0, 255};
const mm_rgba GREEN = {0, 255, 0, 255};

} // namespace

// Through the UI camera of a square window, one UI unit is 32 pixels and
// (0, 0) is the window's centre.
TEST_F(mm_quad_gl, a_quad_batch_and_a_thick_line_cover_the_pixels_their_vertices_give)
{
    for (const char* name : {"basic_shader_color.glslv", "basic_shader_color.glslf"})
        copy_system_shader(name);

    // The context's file system reports the missing content archive.
    testing::internal::CaptureStdout();
    mm_context context;
    testing::internal::GetCapturedStdout();
    // Window and framebuffer get the same square size, so a UI unit covers as many pixels across
    // as up.
    context.window_width = context.framebuffer_width = SIZE;
    context.window_height = context.framebuffer_height = SIZE;
    context.aspect = 1.0f;
    mm_shader_program_color* program = context.queue_load(new mm_shader_program_color);
    mm_material_basic_color material;
    material.program = program;
    material.program_color = program;

    // Two red quads in opposite corners: top left and bottom right.
    mm_quad_batch batch;
    batch.resize(&context, 2, 8, 12);
    batch.count = 2;
    batch.fill_indices();
    batch.set_quad_positions(0, -1.0f, -0.5f, 0.5f, 1.0f);
    batch.set_quad_positions(1, 0.5f, 1.0f, -1.0f, -0.5f);
    for (uint32_t q = 0; q < 2; ++q)
        batch.set_quad_uvs(q, 0.0f, 1.0f, 0.0f, 1.0f);
    mm_quad batch_face;
    // The quad borrows the batch's buffer, so this must come after resize has made one; drawing
    // batch_face then covers both quads of the batch.
    batch_face.buffer = batch.buffer;
    batch_face.material = &material;
    batch_face.set_color(0xff0000ffu);

    // A green line across the middle: x from -0.6 to 0.6 with its caps, y from -0.1 to 0.1.
    mm_quad line;
    line.material = &material;
    line.buffer = context.queue_load(new mm_render_buffer(mm_quad::VERTEX_MASK, 8, 18));
    line.fill_line_indices();
    line.set_line_positions(0.1f, {-0.5f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f});
    line.set_color(0xff00ff00u);

    testing::internal::CaptureStdout();
    // The || short-circuits: the resource queue is stepped only in passes where the texture
    // queue's step returns false.
    while (context.texture_queue.step(context.file_system) || context.resource_queue.step(context.file_system)) {
    }
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    ASSERT_NE(0u, program->program);

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    mm_ui ui;
    ui.draw(&context);
    mm_transform identity;
    batch_face.draw(&context, identity);
    line.draw(&context, identity);
    context.unbind_all();
    EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());

    // Pixel centres map back to UI units as (x + 0.5 - 32) / 32. Column 14 gives -0.547, between
    // the cap's edge at -0.6 and the line's end at -0.5, while column 10 gives -0.672 and lies
    // outside. Row 37 gives 0.172, above the line's edge at 0.1.
    const struct {
        int x, y;
        mm_rgba colour;
        const char* where;
    } pixels[] = {
        {8, 56, RED, "top-left quad"},
        {56, 8, RED, "bottom-right quad"},
        {56, 56, BLACK, "top right, no quad"},
        {8, 8, BLACK, "bottom left, no quad"},
        {32, 32, GREEN, "line middle"},
        {14, 31, GREEN, "start cap"},
        {50, 33, GREEN, "end cap"},
        {10, 32, BLACK, "before the start cap"},
        {32, 37, BLACK, "above the line"},
        {32, 26, BLACK, "below the line"},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(p.colour, read_pixel(p.x, p.y)) << p.where;
}

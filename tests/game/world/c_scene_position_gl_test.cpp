#include "tests/game/world/c_scene_mesh_files_fixture.h"
#include "game/world/c_scene_position.h"
#include "engine/app/mm_context.h"
#include "tests/engine/gpu/mm_gpu_fixture.h"
#include "engine/gpu/mm_material_basic_color_texture.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/gpu/mm_shader_program_color_texture.h"
#include "engine/gpu/mm_texture.h"
#include "engine/ui/mm_ui.h"
#include "engine/gpu/mm_vertex_format.h"

namespace {

using c_scene_position_gl = mm_gpu_test;

// Cell n of the 8 x 8 atlas in a colour of its own.
mm_rgba cell_colour(uint32_t n)
{
    return {uint8_t(n * 4), uint8_t(255 - n * 4), uint8_t((n % 3) * 100), 255};
}

} // namespace

// The UI camera of the square window spans 2 units: a 2 x 2 flipbook at the
// origin fills it, one atlas cell (8 texels) stretched over 64 pixels.
TEST_F(c_scene_position_gl, a_flipbook_shows_the_next_atlas_cell_after_four_steps)
{
    copy_basic_shaders();
    // A 64 x 64 atlas, rows counted from the bottom: cell n lies in column
    // n mod 8 of image row 7 - n / 8.
    mm_mesh_files::write_content("fx/fire.bmp", mm_mesh_files::bmp_bytes(64, 64, [](int32_t x, int32_t y) {
                                     const mm_rgba c = cell_colour(uint32_t((7 - y / 8) * 8 + x / 8));
                                     return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
                                 }));

    testing::internal::CaptureStdout();
    mm_context context;
    testing::internal::GetCapturedStdout();
    context.window_width = context.framebuffer_width = SIZE;
    context.window_height = context.framebuffer_height = SIZE;
    context.aspect = 1.0f;
    mm_shader_program_color_texture* program = context.queue_load(new mm_shader_program_color_texture);
    mm_material_basic_color_texture material;
    material.program = program;
    material.program_color_texture = program;
    material.texture = context.get_texture(1, mm_string("fx/fire.bmp"));

    c_scene_position positions;
    c_scene_position_flipbook* book = positions.add_flipbook(2.0f, 2.0f, &context, material.texture, mm_transform());
    testing::internal::CaptureStdout();
    while (context.texture_queue.step(context.file_system) || context.resource_queue.step(context.file_system)) {
    }
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    ASSERT_NE(0u, program->program);
    ASSERT_NE(0u, material.texture->texture);

    for (int step = 0; step < 4; ++step)
        positions.update_flipbooks(&context);
    ASSERT_EQ(1u, book->frame);
    context.resource_queue.flush_updates();

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    mm_ui ui;
    ui.draw(&context);
    context.bind_material(&material);
    context.bind_render_buffer(book->quad);
    // The quad carries no vertex colour: the program's colour input is held
    // at white instead of reading the texture coordinates' bytes.
    for (const auto& slot : program->attributes) {
        if (slot.name && slot.location >= 0 && slot.bit == mm_vertex_format::COLOR) {
            glDisableVertexAttribArray(GLuint(slot.location));
            glVertexAttrib4f(GLuint(slot.location), 1.0f, 1.0f, 1.0f, 1.0f);
        }
    }
    material.set_world(book->transform);
    glDrawElements(GL_TRIANGLES, GLsizei(book->quad->indices.count()), GL_UNSIGNED_SHORT, nullptr);
    context.unbind_all();
    EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());

    EXPECT_EQ(cell_colour(1), read_pixel(32, 32));
    EXPECT_EQ(cell_colour(1), read_pixel(16, 48));
    EXPECT_EQ(cell_colour(1), read_pixel(48, 16));
}

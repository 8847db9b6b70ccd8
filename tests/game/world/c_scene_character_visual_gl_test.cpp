#include "game/world/c_scene_character_visual.h"
#include "engine/gpu/mm_camera_perspective.h"
#include "engine/app/mm_context.h"
#include "tests/engine/gpu/mm_gpu_fixture.h"
#include "engine/gpu/mm_material_basic_color_texture.h"
#include "engine/model/mm_model.h"
#include "tests/engine/model/mm_model_files_fixture.h"
#include "engine/gpu/mm_shader_program_color_texture.h"
#include "engine/gpu/mm_texture.h"

#include <cmath>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace mm_model_files;

namespace {

using c_scene_character_visual_gl = mm_gpu_test;

// A 2 x 2 24-bit BMP of one colour (rows padded to 8 bytes).
std::string bmp_of(mm_rgba c)
{
    std::string row = {char(c.b), char(c.g), char(c.r), char(c.b), char(c.g), char(c.r), 0, 0};
    return row + row;
}

} // namespace

// Through the camera below, the plane z = 0 shows 16 pixels a unit with the
// world origin at the window's centre, x to the right and y upward. The
// quarter view holds a red square left of the figure's origin and a narrower
// blue one right of it; every state but the walk shows that view.
TEST_F(c_scene_character_visual_gl, a_figure_facing_the_other_way_draws_mirrored_pixel_columns)
{
    copy_basic_shaders();
    for (const char* folder : {"data/rom/characters", "data/rom/characters/gl"})
        mkdir(folder, 0755);
    const mm_rgba red = {255, 0, 0, 255};
    const mm_rgba blue = {0, 0, 255, 255};
    write_text("data/rom/characters/gl/red_d.bmp", bmp_file(2, 2, 24, bmp_of(red)));
    write_text("data/rom/characters/gl/blue_d.bmp", bmp_file(2, 2, 24, bmp_of(blue)));
    const std::string quarter =
        list_xml("materials",
                 material_xml("characters/gl/red_d.bmp") + material_xml("characters/gl/blue_d.bmp")) +
        list_xml("graphics",
                 graphic_xml("red", 0, -0.5f, -0.5f, 0.5f, 0.5f) + graphic_xml("blue", 1, -0.25f, -0.5f, 0.25f, 0.5f)) +
        list_xml("nodes", node_xml("root", 65535, "-1", {1, 2}, {0, 0, 0, 0}) +
                              node_xml("left", 0, "0", {}, {-1, 0, 0, 0}) +
                              node_xml("right", 1, "0", {}, {0.75f, 0, 0, 0}));
    write_text("data/rom/characters/gl/quarter0.xml", quarter);

    testing::internal::CaptureStdout();
    mm_context context;
    context.window_width = context.framebuffer_width = SIZE;
    context.window_height = context.framebuffer_height = SIZE;
    context.aspect = 1.0f;
    mm_model side, quarter_model, back;
    quarter_model.load(&context, "characters/gl/quarter0.xml", 1.0f, {}, false);
    c_scene_character_visual visual;
    visual.bind_animations(&side, &quarter_model, &back);
    mm_shader_program_color_texture* program = context.queue_load(new mm_shader_program_color_texture);
    mm_material_basic_color_texture material;
    material.program = material.program_color_texture = program;
    while (context.texture_queue.step(context.file_system) || context.resource_queue.step(context.file_system)) {
    }
    testing::internal::GetCapturedStdout();
    ASSERT_NE(0u, program->program);

    mm_camera_perspective camera;
    camera.position = {0.0f, 0.0f, -5.0f};
    camera.fov = 2.0f * atanf(0.4f);
    camera.update(context.aspect);

    auto draw_row = [&](bool facing) {
        visual.prepare_draw(&context, facing, {0, 0, 0});
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        context.current_camera = &camera;
        context.bind_material(&material);
        // Model vertices carry no colour: the tint is a constant white.
        const GLint colour = glGetAttribLocation(program->program, "vertexColor_in");
        if (colour >= 0) {
            glDisableVertexAttribArray(GLuint(colour));
            glVertexAttrib4f(GLuint(colour), 1.0f, 1.0f, 1.0f, 1.0f);
        }
        visual.view_instance().draw_list_color(&context, visual.draw_list);
        context.unbind_all();
        std::vector<uint8_t> row(SIZE * 4);
        read_pixels(0, SIZE / 2, SIZE, 1, row.data());
        std::vector<mm_rgba> pixels(SIZE);
        for (int x = 0; x < SIZE; ++x)
            pixels[size_t(x)] = {row[size_t(x) * 4], row[size_t(x) * 4 + 1], row[size_t(x) * 4 + 2], 255};
        return pixels;
    };
    const std::vector<mm_rgba> plus_x = draw_row(true);
    const std::vector<mm_rgba> minus_x = draw_row(false);
    EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());

    // Facing -x the model stands as drawn: red over x -1.5..-0.5 (columns 8
    // to 23), blue over 0.5..1 (columns 40 to 47).
    const mm_rgba black = {0, 0, 0, 255};
    EXPECT_EQ(red, minus_x[12]);
    EXPECT_EQ(black, minus_x[32]);
    EXPECT_EQ(blue, minus_x[44]);
    EXPECT_EQ(black, minus_x[52]);
    for (int x = 0; x < SIZE; ++x)
        EXPECT_EQ(minus_x[size_t(x)], plus_x[size_t(SIZE - 1 - x)]) << "column " << x;
}

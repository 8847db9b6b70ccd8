#include "game/world/c_scene.h"
#include "tests/game/world/c_scene_level_fixture.h"
#include "engine/app/mm_context.h"
#include "tests/engine/gpu/mm_gpu_fixture.h"
#include "engine/gpu/mm_material_basic_color_texture.h"
#include "engine/gpu/mm_shader_program_color_texture.h"
#include "engine/gpu/mm_texture.h"
#include "engine/math/mm_transform.h"
#include "engine/ui/mm_ui.h"

#include <string>

namespace {

using c_scene_smoke_gl = mm_gpu_test;

// The texture is filtered: a pixel near a texel centre is nearly its colour.
const char* colour_name(const mm_rgba& c)
{
    if (c.r > 240 && c.g < 16 && c.b < 16)
        return "red";
    if (c.g > 240 && c.r < 16 && c.b < 16)
        return "green";
    return "other";
}

} // namespace

// Through the UI camera of the 64 x 64 window one unit is 32 pixels with
// (0, 0) at the centre, so a sheet of half size 1 at the origin fills it.
// Its texture is red on the left half and green on the right; a sheet one
// texture wide shows red then green until the scroll has moved it by half
// a width.
TEST_F(c_scene_smoke_gl, scrolling_moves_the_texture_across_the_sheet)
{
    copy_basic_shaders();
    // Bottom row first, blue-green-red order, rows padded to 8 bytes.
    const std::string row = {0, 0, char(255), 0, char(255), 0, 0, 0};
    write_text("data/rom/fx/two.bmp", bmp_file(2, 2, 24, row + row));

    testing::internal::CaptureStdout();
    mm_context context;
    testing::internal::GetCapturedStdout();
    context.window_width = context.framebuffer_width = SIZE;
    context.window_height = context.framebuffer_height = SIZE;
    context.aspect = 1.0f;
    {
        c_scene scene;
        c_scene_load_text(&context, &scene, "levels/smoke.xml",
                          "<scene><smoke><effects><effect filename=\"fx/two.bmp\" width=\"1\" height=\"1\" "
                          "texture_aspect=\"1\" scroll_speed=\"0.02\"><position x=\"0\" y=\"0\" z=\"0\"/>"
                          "</effect></effects></smoke></scene>");
        ASSERT_EQ(1u, scene.smoke.effects.count());
        c_scene_smoke_effect* sheet = scene.smoke.effects[0];

        mm_shader_program_color_texture* program = context.queue_load(new mm_shader_program_color_texture);
        mm_material_basic_color_texture material;
        material.program = program;
        material.program_color_texture = program;
        material.texture = sheet->texture;
        sheet->quad.material = &material;

        testing::internal::CaptureStdout();
        while (context.texture_queue.step(context.file_system) || context.resource_queue.step(context.file_system)) {
        }
        EXPECT_EQ("", testing::internal::GetCapturedStdout());
        ASSERT_NE(0u, program->program);

        auto draw = [&] {
            glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            mm_ui ui;
            ui.draw(&context);
            sheet->quad.draw(&context, mm_transform());
            context.unbind_all();
            EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
        };
        draw();
        EXPECT_STREQ("red", colour_name(read_pixel(16, 32))) << "a quarter across: u 0.25";
        EXPECT_STREQ("green", colour_name(read_pixel(48, 32))) << "three quarters across: u 0.75";

        for (int step = 0; step < 25; ++step)
            scene.smoke.update(&context);
        context.resource_queue.flush_updates();
        EXPECT_NEAR(0.5f, sheet->scroll_offset, 1e-5f);
        draw();
        EXPECT_STREQ("green", colour_name(read_pixel(16, 32))) << "u 0.75 after the scroll";
        EXPECT_STREQ("red", colour_name(read_pixel(48, 32))) << "u 1.25 after the scroll";
    }
    context.resource_queue.release_all();
    context.texture_queue.release_all();
}

// The forward base's fixed resources on a real GL context: everything
// init_resources makes loads through the queues, and the splash quads show
// their own atlas cells.
#include "tests/game/render/c_renderer_forward_probe_fixture.h"
#include "tests/game/render/c_renderer_golden_fixture.h"
#include "tests/game/world/c_scene_mesh_files_fixture.h"
#include "engine/app/mm_context.h"
#include "tests/engine/gpu/mm_gpu_fixture.h"
#include "engine/gpu/mm_material_basic_color_texture.h"
#include "engine/gpu/mm_quad.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/gpu/mm_render_target.h"
#include "engine/gpu/mm_shader_program_color_texture.h"
#include "engine/gpu/mm_texture.h"
#include "engine/ui/mm_ui.h"

#include <vector>

namespace {

class c_renderer_base_forward_gl : public mm_gpu_test {
protected:
    void SetUp() override
    {
        mm_gpu_test::SetUp();
        if (!window)
            return;
        using namespace mm_mesh_files;
        // A 4 x 4 atlas of 16 x 16 texel cells, cell n in column n mod 4 and
        // in row n / 4 counted from the top.
        write_content("textures/particles/splash.bmp", bmp_bytes(64, 64, [](int32_t x, int32_t y) {
                          const mm_rgba c = cell_colour(uint32_t((3 - y / 16) * 4 + x / 16));
                          return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
                      }));
        for (const char* path : {"textures/additive/torchlight_d.bmp", "textures/particles/rain.bmp",
                                 "textures/particles/coins.bmp", "textures/puddles/puddle_r.bmp"})
            write_content(path, bmp_bytes(4, 4, [](int32_t, int32_t) { return 0x808080u; }));

        testing::internal::CaptureStdout();
        context.reset(new mm_context);
        testing::internal::GetCapturedStdout();
        context->window_width = context->framebuffer_width = SIZE;
        context->window_height = context->framebuffer_height = SIZE;
        context->aspect = 1.0f;
    }

    void TearDown() override
    {
        context.reset();
        mm_gpu_test::TearDown();
    }

    static mm_rgba cell_colour(uint32_t n)
    {
        return {uint8_t(n * 16), uint8_t(255 - n * 16), uint8_t((n % 4) * 80), 255};
    }

    // Loads and uploads everything waiting; the output of the loads.
    std::string work_the_queues()
    {
        testing::internal::CaptureStdout();
        mm_file_system& files = context->file_system;
        while (context->texture_queue.step(files) || context->resource_queue.step(files)) {
        }
        context->resource_queue.flush_updates();
        return testing::internal::GetCapturedStdout();
    }

    std::unique_ptr<mm_context> context;
    c_renderer_forward_probe renderer;
};

} // namespace

TEST_F(c_renderer_base_forward_gl, init_resources_loads_every_resource_through_the_queues)
{
    renderer.init_resources(context.get());
    EXPECT_EQ("", work_the_queues());
    EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());

    ASSERT_NE(nullptr, renderer.dummy_shadow_target);
    EXPECT_NE(0u, renderer.dummy_shadow_target->texture);
    EXPECT_EQ(32, renderer.dummy_shadow_target->width);
    for (mm_texture* texture : {renderer.torchlight_texture, renderer.rain_texture, renderer.coin_texture,
                                renderer.splash_texture, renderer.puddle_texture}) {
        ASSERT_NE(nullptr, texture);
        EXPECT_NE(0u, texture->texture);
    }
    std::vector<mm_render_buffer*> quads = {renderer.cone_quad, renderer.coin_quad};
    quads.insert(quads.end(), renderer.splash_quads, renderer.splash_quads + 16);
    for (mm_render_buffer* quad : quads) {
        ASSERT_NE(nullptr, quad);
        EXPECT_NE(0u, quad->vertex_buffer.buffer);
        EXPECT_NE(0u, quad->index_buffer.buffer);
        EXPECT_EQ(6u, quad->indices.count());
    }
}

// Each quad is drawn at half size into its own 16 x 16 pixel square of the
// window, quad n in column n mod 4 and row n / 4 from the top: it must show
// the atlas cell of the same place.
TEST_F(c_renderer_base_forward_gl, each_splash_quad_shows_its_own_atlas_cell)
{
    copy_basic_shaders();
    renderer.init_resources(context.get());
    mm_shader_program_color_texture* program = context->queue_load(new mm_shader_program_color_texture);
    ASSERT_EQ("", work_the_queues());
    ASSERT_NE(0u, program->program);
    mm_material_basic_color_texture material;
    material.program = program;
    material.program_color_texture = program;
    material.texture = renderer.splash_texture;

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    mm_ui ui;
    ui.draw(context.get());
    for (uint32_t n = 0; n < 16; ++n) {
        // The quad spans x -0.5..0.5 and y -0.2..0.8: halved, its centre is
        // 0.15 above its origin.
        mm_transform at;
        for (int axis = 0; axis < 3; ++axis)
            at.rotation.rows[axis] = at.rotation.rows[axis] * 0.5f;
        at.position = {-0.75f + float(n % 4) * 0.5f, 0.75f - float(n / 4) * 0.5f - 0.15f, 0.0f};
        mm_quad quad;
        quad.buffer = renderer.splash_quads[n];
        quad.material = &material;
        quad.draw(context.get(), at);
    }
    context->unbind_all();
    glEnable(GL_DEPTH_TEST);
    EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());

    for (uint32_t n = 0; n < 16; ++n)
        EXPECT_EQ(cell_colour(n), read_pixel(int(n % 4) * 16 + 8, int(3 - n / 4) * 16 + 8)) << "quad " << n;
    std::vector<uint8_t> pixels(SIZE * SIZE * 4);
    read_pixels(0, 0, SIZE, SIZE, pixels.data());
    c_renderer_expect_golden("forward_splash_quads", pixels.data(), SIZE, SIZE);
}

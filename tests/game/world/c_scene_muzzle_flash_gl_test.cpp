/*
 * Draws two muzzle flashes, one of them mirrored, into a GL window and reads pixels back to see
 * where the texture landed. Loading is driven by hand: both queues are stepped until idle and the
 * pending updates flushed before anything is drawn. The quads are then drawn directly, without the
 * scene renderer.
 */
#include "game/world/lights/c_scene_light.h"
#include "game/world/c_scene_muzzle_flash.h"
#include "engine/gpu/mm_camera_perspective.h"
#include "engine/app/mm_context.h"
#include "tests/engine/gpu/mm_gpu_fixture.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/gpu/mm_shader_program_color_texture.h"
#include "engine/gpu/mm_texture.h"

#include <cmath>
#include <string>
#include <sys/stat.h>

namespace {

using c_scene_muzzle_flash_gl = mm_gpu_test;

} // namespace

// Through the camera below, the plane z = 0 shows 16 pixels a unit with the
// world origin at the window's centre, x to the right and y upward.
TEST_F(c_scene_muzzle_flash_gl, a_flash_shows_its_texture_one_unit_ahead_of_the_muzzle)
{
    copy_basic_shaders();
    for (const char* folder : {"data/rom/textures", "data/rom/textures/particles"})
        mkdir(folder, 0755);
    const mm_rgba orange = {255, 160, 32, 255};
    // Pixels are stored blue, green, red. Two of them take 6 bytes, and the two zeros pad the row
    // to the multiple of 4 that BMP requires.
    const std::string row = {char(orange.b), char(orange.g), char(orange.r), char(orange.b),
                             char(orange.g), char(orange.r), 0,              0};
    write_text("data/rom/textures/particles/muzzle.bmp", bmp_file(2, 2, 24, row + row));

    testing::internal::CaptureStdout();
    mm_context context;
    testing::internal::GetCapturedStdout();
    context.window_width = context.framebuffer_width = SIZE;
    context.window_height = context.framebuffer_height = SIZE;
    context.aspect = 1.0f;
    c_scene_light lights;
    c_scene_muzzle_flash flashes;
    flashes.init(&context, &lights);
    mm_transform forward;
    forward.position = {0.0f, 1.0f, 0.0f};
    mm_transform mirrored = forward;
    mirrored.position.y = -1.0f;
    // Negating this one entry flips the x axis, so the flash extends to the left of its muzzle.
    mirrored.rotation.rows[0].x = -1.0f;
    flashes.spawn(&context, forward);
    flashes.spawn(&context, mirrored);
    testing::internal::CaptureStdout();
    // The resource queue gets a step only when the texture queue has nothing to do, and the loop
    // ends once both are idle.
    while (context.texture_queue.step(context.file_system) || context.resource_queue.step(context.file_system)) {
    }
    context.resource_queue.flush_updates();
    EXPECT_EQ("", testing::internal::GetCapturedStdout());

    mm_camera_perspective camera;
    camera.position = {0.0f, 0.0f, -5.0f};
    // At distance 5 the half height seen is 5 * 0.4 = 2 units.
    camera.fov = 2.0f * atanf(0.4f);
    camera.update(context.aspect);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    context.current_camera = &camera;
    for (auto* n = flashes.flashes.head(); n; n = n->next)
        n->payload->quad.draw(&context, n->payload->transform);
    context.unbind_all();
    EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());

    // The upper flash covers x 0..1 (columns 32 to 47) and y 0.75..1.25
    // (rows 44 to 51); the mirrored lower one x -1..0 at y -1.25..-0.75.
    const mm_rgba black = {0, 0, 0, 255};
    // Column 40 is x (40 - 32) / 16 = 0.5 and row 48 is y 1, the middle of the upper flash.
    EXPECT_EQ(orange, read_pixel(40, 48));
    EXPECT_EQ(black, read_pixel(24, 48));
    EXPECT_EQ(black, read_pixel(40, 54));
    EXPECT_EQ(orange, read_pixel(24, 16));
    EXPECT_EQ(black, read_pixel(40, 16));

    flashes.update(&context);
    flashes.update(&context);
    EXPECT_EQ(0u, lights.omnis.count());
    // Works off what retiring the flashes has queued, before the test ends.
    while (context.resource_queue.step(context.file_system)) {
    }
}

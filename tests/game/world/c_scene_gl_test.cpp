// Under GL: a scene set up and loaded as a state does it, its queued
// resources then worked to the end.
#include "game/world/c_scene.h"
#include "tests/game/world/c_scene_fixture_level_fixture.h"
#include "engine/app/mm_context.h"
#include "tests/engine/gpu/mm_gpu_fixture.h"
#include "engine/gpu/mm_frame_buffer.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/gpu/mm_shader_program_color_texture.h"
#include "engine/gpu/mm_texture.h"

#include <string>

namespace {

using c_scene_gl = mm_gpu_test;

} // namespace

TEST_F(c_scene_gl, every_resource_of_an_initialised_and_loaded_level_loads_cleanly)
{
    copy_basic_shaders();
    testing::internal::CaptureStdout();
    mm_context context;
    testing::internal::GetCapturedStdout();
    context.aspect = 1.0f;
    // Building the level to save it queues its resources once more: they
    // load along with the scene's own.
    c_scene_save_fixture_level(&context);

    c_scene scene;
    testing::internal::CaptureStdout();
    scene.init(&context);
    scene.load(&context, c_scene_fixture_level_path);
    ASSERT_TRUE(context.resource_queue.has_work());
    int steps = 0;
    while ((context.resource_queue.has_work() || context.texture_queue.has_work()) && steps < 10000) {
        context.texture_queue.step(context.file_system);
        context.resource_queue.step(context.file_system);
        ++steps;
    }
    context.resource_queue.flush_updates();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(context.resource_queue.has_work());
    EXPECT_FALSE(context.texture_queue.has_work());
    EXPECT_EQ("", printed);
    ASSERT_NE(nullptr, scene.lights.directional.shadow_frame_buffer);
    EXPECT_NE(0u, scene.lights.directional.shadow_frame_buffer->frame_buffer);
    ASSERT_NE(nullptr, scene.muzzle_flashes.program);
    EXPECT_NE(0u, scene.muzzle_flashes.program->program);
    ASSERT_NE(nullptr, scene.muzzle_flashes.material.texture);
    EXPECT_NE(0u, scene.muzzle_flashes.material.texture->texture);
    EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
    scene.clear(&context);
}

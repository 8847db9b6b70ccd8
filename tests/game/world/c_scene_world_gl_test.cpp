// Under GL: the light set's shadow maps and a door leaf as the GPU sees them.
#include "game/world/doors/c_scene_door.h"
#include "tests/game/world/doors/c_scene_door_fixture.h"
#include "game/world/lights/c_scene_light.h"
#include "engine/gpu/mm_camera_perspective.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_frame_buffer.h"
#include "engine/math/mm_geometry_local.h"
#include "tests/engine/gpu/mm_gpu_fixture.h"
#include "engine/gpu/mm_material_basic_color_texture.h"
#include "engine/gpu/mm_render_target.h"
#include "engine/gpu/mm_shader_program_color_texture.h"
#include "engine/gpu/mm_texture.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <cmath>
#include <string>

namespace {

using c_scene_world_gl = mm_gpu_test;

// Works both queues to the end and flushes the uploads; what loading printed.
std::string work_queues(mm_context& context)
{
    // Everything the loaders print from here on is captured, so a caller can search it for failure
    // messages. The loop asks both queues on each pass, so work that a step of one adds to the
    // other is still done before it ends.
    testing::internal::CaptureStdout();
    while (context.resource_queue.has_work() || context.texture_queue.has_work()) {
        context.texture_queue.step(context.file_system);
        context.resource_queue.step(context.file_system);
    }
    // Flushed inside the capture, so that anything printed by the uploads lands in the returned
    // text as well.
    context.resource_queue.flush_updates();
    return testing::internal::GetCapturedStdout();
}

bool complete(const mm_frame_buffer* frame_buffer)
{
    // The status call reports on whatever is bound, so the buffer is bound first. Binding 0
    // afterwards leaves later drawing on the default frame buffer.
    glBindFramebuffer(GL_FRAMEBUFFER, frame_buffer->frame_buffer);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return status == GL_FRAMEBUFFER_COMPLETE;
}

} // namespace

TEST_F(c_scene_world_gl, shadow_maps_load_complete_and_a_leaf_turns_edge_on)
{
    copy_basic_shaders();
    c_door_write_content("doors/leaf.mmm", c_door_leaf_file(c_door_leaf_kind::whole));
    c_door_write_content("doors/leaf.bmp", c_door_bmp_file(0xff0000));

    // What the context prints while it is built is captured and dropped, which keeps it out of the
    // text checked below.
    testing::internal::CaptureStdout();
    mm_context context;
    testing::internal::GetCapturedStdout();
    context.aspect = 1.0f;

    c_scene_light lights;
    lights.init(&context);
    c_scene_light_spot* spot = lights.add_spot(12.0f, 1.0f, &context);
    c_scene_door doors;
    c_scene_door_object* door = doors.add_door(&context, "gate", "doors/leaf.mmm", 0, 0, 0);
    mm_material_basic_color_texture material;
    material.program = material.program_color_texture = context.queue_load(new mm_shader_program_color_texture);
    // The material shares the door's own texture, so the one run of the queues below fills in the
    // picture that is drawn later.
    material.texture = door->leaf_diffuse;

    const std::string printed = work_queues(context);
    EXPECT_EQ(std::string::npos, printed.find("framebuffer fail")) << printed;
    // Stops the test here on handle 0, because complete() would then bind the default frame buffer
    // and judge that one instead.
    ASSERT_NE(0u, lights.directional.shadow_frame_buffer->frame_buffer);
    EXPECT_TRUE(complete(lights.directional.shadow_frame_buffer));
    EXPECT_EQ(2048, lights.directional.shadow_target->width);
    ASSERT_NE(0u, spot->shadow_frame_buffer->frame_buffer);
    EXPECT_TRUE(complete(spot->shadow_frame_buffer));
    ASSERT_NE(0u, door->leaf_diffuse->texture);

    // From 5 units in front of the hinge, 16 pixels a unit at the leaf: the
    // closed leaf (1 x 2) covers 16 x 32 pixels; open, it stands edge on.
    mm_camera_perspective camera;
    camera.position = {0.0f, 1.0f, -5.0f};
    // Half the view is 5 * 0.4 = 2 units high at the leaf, so 4 units fill the picture. With the
    // camera at height 1, a leaf 2 units high sits in the middle.
    camera.fov = 2.0f * atanf(0.4f);
    camera.update(context.aspect);
    // The lambda reads the door's transform anew at each call, so the same code measures the
    // closed and the open leaf.
    auto red_pixels = [&]() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, SIZE, SIZE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        context.current_camera = &camera;
        context.bind_material(&material);
        mm_draw_render_buffer(&context, door->leaf_buffer, door->leaf_transform);
        context.unbind_all();
        uint8_t pixels[SIZE * SIZE * 4];
        read_pixels(0, 0, SIZE, SIZE, pixels);
        int count = 0;
        for (int i = 0; i < SIZE * SIZE; ++i)
            count += pixels[4 * i] > 200 && pixels[4 * i + 1] < 50 ? 1 : 0;
        return count;
    };
    EXPECT_NEAR(16 * 32, red_pixels(), 40);
    door->open_fraction = 1.0f;
    // Setting the fraction alone would not do: the drawing uses leaf_transform, which is brought
    // up to date here.
    door->place_leaf();
    EXPECT_LT(red_pixels(), 40);
    EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
}

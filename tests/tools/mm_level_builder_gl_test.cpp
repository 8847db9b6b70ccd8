// Under GL: the menu backdrop as the menu camera sees it.
#include "tests/engine/files/mm_run_content_fixture.h"

#include "game/world/c_scene.h"
#include "engine/gpu/mm_camera_perspective.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_frame_buffer.h"
#include "engine/math/mm_geometry_local.h"
#include "tests/engine/gpu/mm_gpu_fixture.h"
#include "engine/gpu/mm_material_basic_color_texture.h"
#include "engine/gpu/mm_render_target.h"
#include "engine/gpu/mm_shader_program_color_texture.h"
#include "engine/gpu/mm_texture.h"

#include <string>

namespace {

using mm_level_builder_gl = mm_gpu_test;

const int WIDTH = 320;
const int HEIGHT = 180;

// Works both queues to the end and flushes the uploads; what loading printed.
std::string work_queues(mm_context& context)
{
    testing::internal::CaptureStdout();
    // Both queues are asked again after each round, so work that one step adds to the other queue
    // is still done before the loop ends.
    while (context.resource_queue.has_work() || context.texture_queue.has_work()) {
        context.texture_queue.step(context.file_system);
        context.resource_queue.step(context.file_system);
    }
    // Flushed after the loop, so that it takes in whatever the last steps left, and inside the
    // capture, so that its output is returned too.
    context.resource_queue.flush_updates();
    return testing::internal::GetCapturedStdout();
}

} // namespace

// Draws the loaded scene into an off-screen frame buffer and reads back one pixel, which must
// differ from the colour the buffer was cleared to.
TEST_F(mm_level_builder_gl, the_menu_backdrop_fills_the_centre_of_the_menu_camera_view)
{
    mm_link_run_content();
    testing::internal::CaptureStdout();
    mm_context context;
    testing::internal::GetCapturedStdout();

    c_scene scene;
    testing::internal::CaptureStdout();
    scene.load(&context, mm_string("mnu/scene.xml"));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());

    // Placed as the menu places it: at the marker's x and y, 16 units back,
    // near plane 14, looking along +z.
    mm_transform marker;
    ASSERT_TRUE(scene.positions.find(mm_string("camera"), marker));
    mm_camera_perspective camera;
    camera.position = {marker.position.x, marker.position.y, -16.0f};
    camera.near = 14.0f;
    camera.fov = 1.0f;
    // The casts matter: 320 / 180 in integers would give an aspect of 1 instead of about 1.78.
    camera.update(float(WIDTH) / float(HEIGHT));

    mm_material_basic_color_texture material;
    material.program = material.program_color_texture = context.queue_load(new mm_shader_program_color_texture);
    mm_render_target* colour = context.queue_load(new mm_render_target(mm_render_target::KIND_RGBA, WIDTH, HEIGHT));
    mm_render_target* depth = context.queue_load(new mm_render_target(mm_render_target::KIND_DEPTH, WIDTH, HEIGHT));
    mm_frame_buffer* frame = context.queue_load(new mm_frame_buffer(WIDTH, HEIGHT, colour, depth));
    // The program, targets and frame buffer are only queued until here, so this has to come before
    // the first bind or draw.
    const std::string printed = work_queues(context);
    EXPECT_EQ("", printed);

    // An odd clear colour that no texture of the backdrop holds; blending off,
    // so that the pixel shows what was drawn whatever the vertex colour.
    const uint8_t clear[4] = {13, 201, 77, 255};
    // Red goes in the lowest byte, which packs the colour as 0xFF4DC90D. Alpha is cast first
    // because 255 << 24 does not fit a signed int.
    frame->bind_and_clear(clear[0] | clear[1] << 8 | clear[2] << 16 | uint32_t(clear[3]) << 24, true);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    context.current_camera = &camera;
    uint32_t parts = 0;
    for (auto* n = scene.meshes.objects.head(); n; n = n->next) {
        const c_scene_mesh_object* object = n->payload;
        const mm_owning_paged_array<c_scene_mesh_part>& group = object->model->parts[0];
        for (uint32_t i = 0; i < group.count(); ++i, ++parts) {
            material.texture = group[i]->diffuse;
            context.bind_material(&material);
            mm_transform world;
            // A part's transform is relative to its object, so the two are combined before
            // drawing.
            object->transform.multiply(group[i]->transform, world);
            mm_draw_render_buffer(&context, group[i]->buffer, world);
        }
    }
    context.unbind_all();
    EXPECT_GT(parts, 0u);

    uint8_t centre[4] = {};
    // glReadPixels reads from the bound frame buffer, so the off-screen one is bound for the read
    // and the default one put back after it.
    glBindFramebuffer(GL_FRAMEBUFFER, frame->frame_buffer);
    glReadPixels(WIDTH / 2, HEIGHT / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_FALSE(centre[0] == clear[0] && centre[1] == clear[1] && centre[2] == clear[2])
        << "the centre pixel kept the clear colour";
    // A failed read would leave the centre at zeros, which also differ from the clear colour, so
    // the check above relies on this one.
    EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
    scene.clear(&context);
}

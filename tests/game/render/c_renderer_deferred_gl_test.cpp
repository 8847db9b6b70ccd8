#include "game/render/c_renderer_deferred.h"
#include "tests/game/render/c_renderer_cone_scene_fixture.h"
#include "tests/game/render/c_renderer_forward_scene_fixture.h"
#include "tests/game/render/c_renderer_golden_fixture.h"
#include "tests/game/render/c_renderer_lit_scene_fixture.h"
#include "game/world/c_scene.h"
#include "engine/gpu/mm_camera_perspective.h"
#include "engine/gpu/mm_frame_buffer.h"
#include "tests/engine/gpu/mm_gl_fixture.h"
#include "platform/system/mm_random.h"
#include "engine/gpu/mm_texture.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <vector>

namespace {

// A real frame in the 64 x 64 test window: the committed shaders copied into
// the context's content folder and every queued object loaded before the
// first frame.
class c_renderer_deferred_gl_test : public mm_gl_fixture {
protected:
    void SetUp() override
    {
        mm_gl_fixture::SetUp();
        if (!window)
            GTEST_SKIP() << "no GL context";
        for (const char* folder : {"deferred", "shaders"})
            ASSERT_TRUE(mm_unit_context::copy_committed_content(folder));
        mm_srand(1);
        resize(SIZE, SIZE);
        testing::internal::CaptureStdout();
        renderer.init(&unit.context);
        load_queued();
        log = testing::internal::GetCapturedStdout();
        camera.fov = 1.0f;
        camera.position = {0.0f, 0.0f, -10.0f};
    }


    void resize(uint32_t width, uint32_t height)
    {
        unit.context.window_width = width;
        unit.context.window_height = height;
        unit.context.aspect = float(width) / float(height);
    }

    void load_queued()
    {
        while (unit.context.resource_queue.step(unit.context.file_system)) { }
        while (unit.context.texture_queue.step(unit.context.file_system)) { }
    }

    std::string frame()
    {
        testing::internal::CaptureStdout();
        renderer.render(&unit.context, &scene, &camera, true);
        unit.context.unbind_all();
        return testing::internal::GetCapturedStdout();
    }

    mm_unit_context unit;
    c_renderer_deferred renderer;
    c_scene scene;
    mm_camera_perspective camera;
    std::string log;
};

} // namespace

TEST_F(c_renderer_deferred_gl_test, every_program_builds_without_a_failure_line)
{
    EXPECT_EQ(std::string::npos, log.find("Failed to")) << log;
    EXPECT_EQ(std::string::npos, log.find("framebuffer fail")) << log;
    EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
}

TEST_F(c_renderer_deferred_gl_test, an_empty_scene_is_all_fog)
{
    c_scene_light_directional& sun = scene.lights.directional;
    sun.fog_color = {0.8f, 0.4f, 0.2f};
    sun.fog_intensity = 1.0f;
    std::string printed = frame();
    EXPECT_EQ(std::string::npos, printed.find("framebuffer fail")) << printed;
    EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
    std::vector<uint8_t> pixels(SIZE * SIZE * 4);
    read_pixels(0, 0, SIZE, SIZE, pixels.data());
    const int fog[3] = {204, 102, 51};
    int worst = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(pixels[i + size_t(c)]) - fog[c]));
    }
    // The post pass's film noise moves each channel by at most 2 or 3 steps.
    EXPECT_LE(worst, 4);
}

TEST_F(c_renderer_deferred_gl_test, a_resized_window_renders_at_its_new_size)
{
    frame();
    resize(48, 32);
    renderer.update(&unit.context);
    testing::internal::CaptureStdout();
    load_queued();
    std::string printed = testing::internal::GetCapturedStdout();
    printed += frame();
    EXPECT_EQ(48, renderer.light_frame->width);
    EXPECT_EQ(std::string::npos, printed.find("framebuffer fail")) << printed;
    EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
}

// The small lit scene (boxes, alpha walls, a shroud over a cut part, a door,
// two omnis, a shadowed spot, a prop, a character with a lit torch and
// coins) in normal output and in the images of debug views 1, 6 and 7.
TEST_F(c_renderer_deferred_gl_test, the_lit_scene_matches_its_golden_images)
{
    c_renderer_write_lit_scene_files();
    c_renderer_lit_scene_size size;
    size.torches = 1;
    testing::internal::CaptureStdout();
    c_renderer_build_lit_scene(&unit.context, &scene, size);
    load_queued();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string::npos, printed.find("Failed to")) << printed;
    // Close to the level's left end, where its boxes, walls, lights, prop
    // and character stand, looking a little down.
    camera.position = {-38.0f, 7.0f, -14.0f};
    camera.rotation = mm_mat3_rotation_x(0.25f);

    const struct {
        int view;
        const char* golden;
    } cases[] = {
        {0, "deferred_lit_scene"},
        {1, "deferred_lit_scene_color"},
        {6, "deferred_lit_scene_normals"},
        {7, "deferred_lit_scene_depth"},
    };
    std::vector<uint8_t> pixels(SIZE * SIZE * 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        while (renderer.get_debug_view() != c.view)
            renderer.next_debug_view();
        mm_srand(1);
        printed = frame();
        EXPECT_EQ(std::string::npos, printed.find("framebuffer fail")) << printed;
        EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
        read_pixels(0, 0, SIZE, SIZE, pixels.data());
        c_renderer_expect_golden(c.golden, pixels.data(), SIZE, SIZE);
    }
}

// A floor seen from above, first alone, then with an omni 2 above its
// centre: the pixels under the light brighten.
TEST_F(c_renderer_deferred_gl_test, an_omni_above_the_floor_brightens_the_floor_under_it)
{
    c_renderer_write_lit_scene_files(); // the kit's textures
    c_renderer_write_forward_box("test/floor.mmm", "kit/stone_d.bmp", "kit/stone_n.bmp", "",
                                 {-10.0f, -1.0f, -10.0f}, {10.0f, 0.0f, 10.0f});
    scene.meshes.add_mesh(&unit.context, mm_string("test/floor.mmm"), mm_transform());
    // Looking down -y with +z up the window.
    camera.position = {0.0f, 12.0f, 0.0f};
    camera.rotation.rows[0] = {1.0f, 0.0f, 0.0f};
    camera.rotation.rows[1] = {0.0f, 0.0f, 1.0f};
    camera.rotation.rows[2] = {0.0f, -1.0f, 0.0f};
    camera.near = 0.5f;
    camera.far = 100.0f;

    int under[2] = {0, 0};
    for (int with_omni = 0; with_omni < 2; ++with_omni) {
        if (with_omni) {
            c_scene_light_omni* omni = scene.lights.add_omni(&unit.context);
            omni->position = {0.0f, 2.0f, 0.0f};
            omni->range = 6.0f;
            omni->intensity = 2.0f;
            const float bounds[4] = {-10.0f, 10.0f, -10.0f, 10.0f};
            for (int k = 0; k < 4; ++k)
                omni->bounds[k] = bounds[k];
            omni->update_volume();
        }
        testing::internal::CaptureStdout();
        load_queued();
        std::string printed = testing::internal::GetCapturedStdout();
        mm_srand(1);
        printed += frame();
        EXPECT_EQ(std::string::npos, printed.find("Failed to")) << printed;
        EXPECT_EQ(std::string::npos, printed.find("framebuffer fail")) << printed;
        EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
        // A 3 x 3 patch at the centre, summed over the colour channels.
        for (int y = SIZE / 2 - 1; y <= SIZE / 2 + 1; ++y) {
            for (int x = SIZE / 2 - 1; x <= SIZE / 2 + 1; ++x) {
                const mm_rgba c = read_pixel(x, y);
                under[with_omni] += int(c.r) + int(c.g) + int(c.b);
            }
        }
    }
    EXPECT_GT(under[1], under[0] + 9 * 60) << "alone " << under[0] << ", lit " << under[1];
}

// The visible cone of a spot is a translucent glow: the light scattered
// inside the pyramid, in front of the floor, added to what lies behind.
TEST_F(c_renderer_deferred_gl_test, a_spot_cone_is_a_glow_that_grows_with_the_light)
{
    c_renderer_write_lit_scene_files(); // the kit's textures
    c_scene_light_spot* spot = c_renderer_build_cone_scene(&unit.context, &scene);
    c_renderer_cone_view(camera);
    testing::internal::CaptureStdout();
    load_queued();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string::npos, printed.find("Failed to")) << printed;
    const c_renderer_cone_figures figures = c_renderer_expect_soft_cone(spot, camera, SIZE, [&] {
        mm_srand(1);
        const std::string log = frame();
        EXPECT_EQ(std::string::npos, log.find("framebuffer fail")) << log;
        EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
        std::vector<uint8_t> pixels(SIZE * SIZE * 4);
        read_pixels(0, 0, SIZE, SIZE, pixels.data());
        return pixels;
    });
    // Here the glow itself carries the light's colour times its intensity.
    EXPECT_GT(figures.on_8 - figures.off_8, 2.0f * (figures.on_1 - figures.off_1))
        << "the cone's own glow grows with the light";
}

namespace {

int channel_sum(const mm_rgba& c)
{
    return int(c.r) + int(c.g) + int(c.b);
}

} // namespace

// A wall facing the camera at z -1.2, nearer than z 0 where an omni's box is
// cut, and an omni 1.8 in front of it: the box lies wholly behind the wall,
// but the wall is well within the light's range and is lit as the forward
// renderer lights it.
TEST_F(c_renderer_deferred_gl_test, an_omni_lights_a_wall_in_front_of_its_box)
{
    c_renderer_write_lit_scene_files(); // the kit's textures
    c_renderer_write_forward_box("test/wall.mmm", "kit/stone_d.bmp", "kit/stone_n.bmp", "",
                                 {-10.0f, -10.0f, -1.2f}, {10.0f, 10.0f, -1.0f});
    scene.meshes.add_mesh(&unit.context, mm_string("test/wall.mmm"), mm_transform());
    camera.near = 0.5f;
    camera.far = 100.0f;

    int centre[2] = {0, 0};
    for (int with_omni = 0; with_omni < 2; ++with_omni) {
        if (with_omni) {
            c_scene_light_omni* omni = scene.lights.add_omni(&unit.context);
            omni->position = {0.0f, 0.0f, -3.0f};
            omni->range = 6.0f;
            omni->intensity = 2.0f;
            const float bounds[4] = {-6.0f, 6.0f, -6.0f, 6.0f};
            for (int k = 0; k < 4; ++k)
                omni->bounds[k] = bounds[k];
            omni->update_volume();
        }
        testing::internal::CaptureStdout();
        load_queued();
        std::string printed = testing::internal::GetCapturedStdout();
        mm_srand(1);
        printed += frame();
        EXPECT_EQ(std::string::npos, printed.find("Failed to")) << printed;
        EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
        for (int y = SIZE / 2 - 1; y <= SIZE / 2 + 1; ++y)
            for (int x = SIZE / 2 - 1; x <= SIZE / 2 + 1; ++x)
                centre[with_omni] += channel_sum(read_pixel(x, y));
    }
    EXPECT_GT(centre[1], centre[0] + 9 * 60) << "alone " << centre[0] << ", lit " << centre[1];
}

// An omni with its glow (the volume flag) against the empty sky: the glow
// fades to nothing at the range, so the sky just inside the box's outline,
// beyond the range from the light, matches the sky outside it, and only the
// glow near the light stands out.
TEST_F(c_renderer_deferred_gl_test, an_omni_glow_ends_at_its_range_not_at_its_box)
{
    c_scene_light_directional& sun = scene.lights.directional;
    sun.fog_color = {0.1f, 0.1f, 0.15f};
    sun.fog_intensity = 1.0f;
    // The box runs from z 2 to 8, its front face 12 in front of the camera
    // at (0, 0, -10): its outline reaches 3 / (12 tan 0.5) of the half
    // window from the centre, the glow 3 / (15 tan 0.5) only.
    c_scene_light_omni* omni = scene.lights.add_omni(&unit.context);
    omni->position = {0.0f, 0.0f, 5.0f};
    omni->range = 3.0f;
    omni->intensity = 40.0f;
    const float bounds[4] = {-3.0f, 3.0f, -3.0f, 3.0f};
    for (int k = 0; k < 4; ++k)
        omni->bounds[k] = bounds[k];
    omni->volume = true;
    omni->update_volume();
    testing::internal::CaptureStdout();
    load_queued();
    std::string printed = testing::internal::GetCapturedStdout();
    mm_srand(1);
    printed += frame();
    EXPECT_EQ(std::string::npos, printed.find("Failed to")) << printed;
    EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());

    const float half = float(SIZE) / 2.0f;
    const int box_edge = int(half * 3.0f / (12.0f * std::tan(0.5f)));
    const int glow_edge = int(half * 3.0f / (15.0f * std::tan(0.5f))) + 1;
    ASSERT_GT(box_edge, glow_edge);
    // A column of the sky between the glow and the box's outline, and one
    // outside the outline, on both sides, summed over a few rows.
    int inside = 0, outside = 0;
    for (int side = -1; side <= 1; side += 2) {
        const int in_x = SIZE / 2 + side * (glow_edge + box_edge) / 2;
        const int out_x = SIZE / 2 + side * (box_edge + 4);
        for (int y = SIZE / 2 - 2; y <= SIZE / 2 + 2; ++y) {
            inside += channel_sum(read_pixel(in_x, y));
            outside += channel_sum(read_pixel(out_x, y));
        }
    }
    const int centre = channel_sum(read_pixel(SIZE / 2, SIZE / 2));
    // 10 pixels of 3 channels, each within the post pass's noise.
    EXPECT_LE(std::abs(inside - outside), 10 * 3 * 2) << "inside the outline " << inside << ", outside " << outside;
    EXPECT_GT(centre * 10, outside + 10 * 3 * 40) << "the glow at the light " << centre;
}

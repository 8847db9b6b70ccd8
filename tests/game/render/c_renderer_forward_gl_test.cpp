// Real forward frames in the 64 x 64 test window under Mesa's software
// renderer: the committed shaders copied into the context's content folder,
// the scenes' format-117 meshes and small textures written here, and every
// queued object loaded before the first frame.
#include "game/render/c_renderer_forward.h"
#include "tests/game/render/c_renderer_cone_scene_fixture.h"
#include "tests/game/render/c_renderer_forward_scene_fixture.h"
#include "tests/game/render/c_renderer_golden_fixture.h"
#include "tests/game/render/c_renderer_lit_scene_fixture.h"
#include "game/world/c_scene.h"
#include "game/world/lights/c_scene_light_spot.h"
#include "tests/game/world/c_scene_mesh_files_fixture.h"
#include "engine/gpu/mm_camera_perspective.h"
#include "tests/engine/gpu/mm_gl_fixture.h"
#include "engine/model/mm_model_graphic.h"
#include "engine/model/mm_model_material.h"
#include "engine/model/mm_model_node_instance.h"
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

const int32_t GROUP_SHROUD = 0x04;

class c_renderer_forward_gl_test : public mm_gl_fixture {
protected:
    void SetUp() override
    {
        mm_gl_fixture::SetUp();
        // Without a window nothing below can run; the skip returns from here and gtest then leaves
        // out the test body.
        if (!window)
            GTEST_SKIP() << "no GL context";
        for (const char* folder : {"forward", "deferred", "shaders"})
            ASSERT_TRUE(mm_unit_context::copy_committed_content(folder));
        using namespace mm_mesh_files;
        for (const char* path : {"textures/additive/torchlight_d.bmp", "textures/particles/rain.bmp",
                                 "textures/particles/coins.bmp", "textures/particles/splash.bmp",
                                 "textures/puddles/puddle_r.bmp"})
            write_content(path, bmp_bytes(4, 4, [](int32_t, int32_t) { return 0x808080u; }));
        c_renderer_write_forward_lit_scene_files();
        // A fixed seed makes whatever draws on this generator come out the same on each run, as a
        // comparison with a stored image needs.
        mm_srand(1);
        unit.context.window_width = SIZE;
        unit.context.window_height = SIZE;
        unit.context.aspect = 1.0f;
        // Gtest allows one stdout capture at a time, so this one is closed before frame opens its
        // own. What init and the loading print is kept in log for a test to search.
        testing::internal::CaptureStdout();
        renderer.init(&unit.context);
        load_queued();
        log = testing::internal::GetCapturedStdout();
    }


    void load_queued()
    {
        mm_file_system& files = unit.context.file_system;
        // The textures go first: the resource queue is stepped only when the texture queue reports
        // nothing to do, and after each resource step the textures are asked again. The loop ends
        // when both report false in one pass, so work queued by a load is carried out too.
        while (unit.context.texture_queue.step(files) || unit.context.resource_queue.step(files)) {
        }
        unit.context.resource_queue.flush_updates();
    }

    // One frame as the main loop runs it: the window cleared by the frame's
    // begin, then the scene.
    std::string frame(c_scene& scene, mm_camera* camera, bool draw_shroud = true)
    {
        testing::internal::CaptureStdout();
        // Whatever the test has added since the last frame may still have loads waiting, so the
        // queues are emptied before anything is drawn.
        load_queued();
        // Loading a frame buffer leaves it bound; the main loop's loading
        // frames draw into the window before the first frame.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        unit.context.begin_frame();
        renderer.render(&unit.context, &scene, camera, draw_shroud);
        unit.context.unbind_all();
        return testing::internal::GetCapturedStdout();
    }

    // A view from above the origin, looking down -y with +z up the window.
    static void look_down(mm_camera_perspective& camera, float height)
    {
        camera.position = {0.0f, height, 0.0f};
        // The rows are the camera's side, up and forward axes. The view runs along the world's y
        // axis, which therefore cannot serve as up, so +z takes its place.
        camera.rotation.rows[0] = {1.0f, 0.0f, 0.0f};
        camera.rotation.rows[1] = {0.0f, 0.0f, 1.0f};
        camera.rotation.rows[2] = {0.0f, -1.0f, 0.0f};
        camera.fov = 1.0f;
        camera.near = 0.5f;
        camera.far = 100.0f;
    }

    // A 20 x 20 floor slab with its top at y = 0, centred on the origin.
    void add_floor(c_scene& scene)
    {
        // The file is written before the scene is given its name, so it is there when the mesh is
        // loaded.
        c_renderer_write_forward_box("test/floor.mmm", "kit/stone_d.bmp", "kit/stone_n.bmp", "",
                                     {-10.0f, -1.0f, -10.0f}, {10.0f, 0.0f, 10.0f});
        scene.meshes.add_mesh(&unit.context, mm_string("test/floor.mmm"), mm_transform());
    }

    // The sum runs from 0 to 765 and ignores alpha; a margin of 60 therefore means 20 levels per
    // channel on average.
    static int brightness(const mm_rgba& c) { return int(c.r) + int(c.g) + int(c.b); }

    mm_unit_context unit;
    c_renderer_forward renderer;
    std::string log;
};

} // namespace

TEST_F(c_renderer_forward_gl_test, the_background_follows_the_fog_one_frame_late)
{
    EXPECT_EQ(std::string::npos, log.find("Failed to")) << log;
    c_scene scene;
    c_renderer_lit_scene_size size;
    size.spots = 2; // their maps are cleared in the frame too
    c_renderer_build_lit_scene(&unit.context, &scene, size);
    mm_camera_perspective view;
    c_renderer_lit_scene_view(view, 1.0f);
    c_scene_light_directional& sun = scene.lights.directional;
    sun.fog_color = {0.8f, 0.4f, 0.2f};
    sun.fog_intensity = 2.0f;
    // This frame is drawn only for its fog, which shows up in the background of the next one.
    frame(scene, &view);

    sun.fog_color = {0.2f, 0.6f, 1.0f};
    sun.fog_intensity = 1.0f;
    frame(scene, &view);
    const mm_rgba sky = read_pixel(2, SIZE - 2);
    EXPECT_NEAR(102, sky.r, 2) << "the previous frame's fog: 0.25 x 2 x 0.8";
    // Green is 0.25 x 2 x 0.4 x 255 = 51 and blue is 0.25 x 2 x 0.2 x 255 = 25.5, rounded to 26.
    // The tolerance of 2 covers the rounding.
    EXPECT_NEAR(51, sky.g, 2);
    EXPECT_NEAR(26, sky.b, 2);

    frame(scene, &view);
    const mm_rgba next = read_pixel(2, SIZE - 2);
    EXPECT_NEAR(13, next.r, 2) << "then the new one: 0.25 x 0.2";
    EXPECT_NEAR(38, next.g, 2);
    EXPECT_NEAR(64, next.b, 2);
    EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
}

TEST_F(c_renderer_forward_gl_test, shroud_geometry_is_drawn_even_without_draw_shroud)
{
    using namespace mm_mesh_files;
    write_content("test/shroud.mmm",
                  mmm_bytes(1, {{"kit/stone_d.bmp", "kit/stone_n.bmp", "", ""}},
                            {{0, 0, GROUP_SHROUD, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, "shroud"}}));
    c_scene scene;
    mm_transform at;
    // A unit box moved back by half its width in x and y is centred on the view axis, so the
    // centre pixel falls on it.
    at.position = {-0.5f, -0.5f, 5.0f};
    scene.meshes.add_mesh(&unit.context, mm_string("test/shroud.mmm"), at);
    mm_camera_perspective view;
    view.fov = 1.0f;
    frame(scene, &view, false);
    const mm_rgba centre = read_pixel(SIZE / 2, SIZE / 2);
    EXPECT_EQ((mm_rgba{12, 12, 15, 255}), centre);
}

TEST_F(c_renderer_forward_gl_test, the_lit_test_scene_matches_its_golden_image)
{
    c_scene scene;
    c_renderer_lit_scene_size size;
    size.boxes = 30;
    size.alpha_walls = 6;
    size.omnis = 4;
    size.spots = 2;
    c_renderer_build_lit_scene(&unit.context, &scene, size);
    mm_camera_perspective view;
    c_renderer_lit_scene_view(view, 1.0f);
    std::string printed = frame(scene, &view);
    printed += frame(scene, &view); // the background of the first frame's fog
    EXPECT_EQ(std::string::npos, printed.find("Failed")) << printed;
    EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
    std::vector<uint8_t> pixels(SIZE * SIZE * 4);
    read_pixels(0, 0, SIZE, SIZE, pixels.data());
    c_renderer_expect_golden("forward_lit_scene", pixels.data(), SIZE, SIZE);
}

TEST_F(c_renderer_forward_gl_test, an_omni_lights_the_floor_under_it_more_than_at_its_edge)
{
    c_scene scene;
    add_floor(scene);
    c_scene_light_omni* omni = scene.lights.add_omni(&unit.context);
    omni->position = {0.0f, 2.0f, 0.0f};
    omni->range = 6.0f;
    omni->intensity = 2.0f;
    const float bounds[4] = {-10.0f, 10.0f, -10.0f, 10.0f};
    for (int k = 0; k < 4; ++k)
        omni->bounds[k] = bounds[k];
    // Comes after the position, range and bounds, so that the volume is brought up to date with
    // the new values.
    omni->update_volume();
    mm_camera_perspective view;
    look_down(view, 12.0f);
    frame(scene, &view);

    // The centre pixel looks at the floor right below the light, the other one at the floor near
    // the border of the image.
    const int under = brightness(read_pixel(SIZE / 2, SIZE / 2));
    const int edge = brightness(read_pixel(1, SIZE / 2));
    EXPECT_GT(under, edge + 60) << "under " << under << ", edge " << edge;
    EXPECT_GT(edge, 0) << "the ambient light still shows the floor";
}

TEST_F(c_renderer_forward_gl_test, a_caster_between_a_spot_and_the_floor_darkens_the_floor_behind_it)
{
    mm_camera_perspective view;
    look_down(view, 12.0f);
    int lit[2] = {0, 0};
    // Both rounds build their scene from scratch, so the box is the one difference between the two
    // readings.
    for (int with_caster = 0; with_caster < 2; ++with_caster) {
        c_scene scene;
        add_floor(scene);
        // The spot at (4, 8, 0) aims at the floor's centre; the box sits
        // half way along the beam.
        c_scene_light_spot* spot = scene.lights.add_spot(20.0f, 1.0f, &unit.context);
        spot->camera.position = {4.0f, 8.0f, 0.0f};
        // From (4, 8, 0) to the origin is (-4, -8, 0), or (-1, -2, 0) / sqrt(5) once normalised,
        // which is the third row. The second row is at right angles to it: (-2s)(-s) + s(-2s) = 0.
        const float s = 1.0f / sqrtf(5.0f);
        spot->camera.rotation.rows[0] = {0.0f, 0.0f, 1.0f};
        spot->camera.rotation.rows[1] = {-2.0f * s, s, 0.0f};
        spot->camera.rotation.rows[2] = {-s, -2.0f * s, 0.0f};
        spot->update_frustum();
        spot->volume = false;
        if (with_caster) {
            c_renderer_write_forward_box("test/caster.mmm", "kit/stone_d.bmp", "kit/stone_n.bmp", "",
                                         {-0.6f, -0.6f, -0.6f}, {0.6f, 0.6f, 0.6f});
            mm_transform at;
            // The box covers x from 1.4 to 2.6. The camera looks down at x = 0, so the box does
            // not hide the floor at the centre pixel and only its shadow can darken the reading.
            at.position = {2.0f, 4.0f, 0.0f};
            scene.meshes.add_mesh(&unit.context, mm_string("test/caster.mmm"), at);
        }
        frame(scene, &view);
        lit[with_caster] = brightness(read_pixel(SIZE / 2, SIZE / 2));
    }
    EXPECT_GT(lit[0], lit[1] + 60) << "open " << lit[0] << ", behind the box " << lit[1];
}

// Root and pivot nodes carry no graphic; under AddressSanitizer the pass
// must step over them without reading through the null.
TEST_F(c_renderer_forward_gl_test, a_model_whose_root_has_no_graphic_draws_its_other_nodes)
{
    mm_xml_archive xml(false);
    mm_model_material material(xml, nullptr);
    material.texture = unit.context.get_texture(mm_file_system::ROOT_CONTENT, "kit/stone_d.bmp");
    material.normal_texture = unit.context.get_texture(mm_file_system::ROOT_CONTENT, "kit/stone_n.bmp");
    material.alpha_texture = unit.context.get_texture(mm_file_system::ROOT_CONTENT, "kit/stone_d.bmp");
    mm_model_graphic graphic(&unit.context, xml, nullptr);
    graphic.material = &material;
    // Brings in what the textures and the graphic have queued, since this test draws without
    // frame, which would otherwise do it.
    load_queued();
    mm_model_node_instance root, body;
    body.graphic = &graphic;
    mm_model_draw_list list;
    list.insert(0.0f, &root);
    list.insert(1.0f, &body);

    c_scene scene;
    mm_camera_perspective view;
    view.fov = 1.0f;
    // A whole frame over an empty scene comes first, so that draw_model_list is called with the
    // state a frame sets up.
    renderer.render(&unit.context, &scene, &view, true);
    unit.context.bind_material(&renderer.scene_alpha);
    c_renderer_forward_light_set lights;
    // A fresh light set has null shadow textures, so each slot is given the dummy map before the
    // set is used for drawing.
    for (mm_render_target*& target : lights.shadow_textures)
        target = renderer.dummy_shadow_target;
    renderer.draw_model_list(&unit.context, list, lights);
    unit.context.unbind_all();
    EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
}

// The forward renderer's cone (its glow texture over the light's quad) is as
// soft as the deferred one: over the floor it brightens, never to flat white.
TEST_F(c_renderer_forward_gl_test, a_spot_cone_is_a_glow_that_grows_with_the_light)
{
    c_scene scene;
    c_scene_light_spot* spot = c_renderer_build_cone_scene(&unit.context, &scene);
    mm_camera_perspective view;
    c_renderer_cone_view(view);
    // The helper gets the spot as well as a callback that redraws and reads the window, so it can
    // change the light and look at the result. The callback holds references to the scene and the
    // view, which outlive the call.
    c_renderer_expect_soft_cone(spot, view, SIZE, [&] {
        // The background takes the previous frame's fog: draw twice.
        std::string printed = frame(scene, &view);
        printed += frame(scene, &view);
        EXPECT_EQ(std::string::npos, printed.find("Failed")) << printed;
        EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
        std::vector<uint8_t> pixels(SIZE * SIZE * 4);
        read_pixels(0, 0, SIZE, SIZE, pixels.data());
        return pixels;
    });
}

#include "game/ui/c_font_local.h"
#include "game/play/c_scene_ui_button_trigger.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/play/c_scene_ui_element_warning_bar.h"
#include "game/play/c_scene_ui_layer.h"
#include "tests/engine/ui/mm_font_fixture.h"
#include "engine/gpu/mm_camera_perspective.h"
#include "engine/app/mm_context.h"
#include "tests/engine/gpu/mm_gpu_fixture.h"
#include "engine/gpu/mm_material_basic_color.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/gpu/mm_shader_program_color.h"
#include "engine/gpu/mm_shader_program_color_texture.h"
#include "engine/gpu/mm_texture.h"
#include "engine/math/mm_transform.h"
#include "engine/ui/mm_ui_widget.h"

#include <cmath>
#include <string>
#include <sys/stat.h>

namespace {

using c_scene_ui_layer_gl = mm_gpu_test;

// The colour of the texture at place i of the shared materials: distinct
// for every place and far from the blue of the scene.
mm_rgba texture_colour(uint32_t i)
{
    return {uint8_t(40 + i * 4), uint8_t(250 - i * 5), uint8_t(i * 2), 255};
}

// A 2 x 2 24-bit BMP of one colour (rows padded to 8 bytes).
std::string bmp_of(mm_rgba c)
{
    std::string row = {char(c.b), char(c.g), char(c.r), char(c.b), char(c.g), char(c.r), 0, 0};
    return row + row;
}

// Through the camera below, the plane z = 0 shows 16 pixels a unit with the
// world origin at the window's centre, x to the right and y upward.
//
// The scene: a blue quad across the whole view at z = -3, nearer the camera
// than the markers and drawn with depth testing and writing on; over it a
// multibox whose bar holds two buttons centred at (-0.5, 0) and (0.5, 0) in
// a box from (-1, -0.5) to (1, 0.5), and a warning bar at (0, -1.5).
TEST_F(c_scene_ui_layer_gl, a_near_bar_draws_its_bubble_and_icons_over_the_scene)
{
    copy_basic_shaders();
    for (const char* folder : {"data/rom/icons", "data/rom/characters", "data/rom/characters/portraits"})
        mkdir(folder, 0755);
    for (uint32_t i = 0; i < c_scene_ui_resources::MATERIAL_COUNT; ++i) {
        write_text(std::string("data/rom/") + c_scene_ui_resources::material_files[i],
                   bmp_file(2, 2, 24, bmp_of(texture_colour(i))));
    }

    testing::internal::CaptureStdout();
    mm_context context;
    testing::internal::GetCapturedStdout();
    context.window_width = context.framebuffer_width = SIZE;
    context.window_height = context.framebuffer_height = SIZE;
    context.aspect = 1.0f;

    mm_unit_context::write_content("fonts/font_en.fnt", mm_test_font_text(mm_test_latin_codes()));
    mm_shader_program_color_texture* font_program = context.queue_load(new mm_shader_program_color_texture);
    c_font_local font;
    ASSERT_TRUE(font.load(&context, font_program, "fonts/font", 2));

    c_scene_ui_layer layer;
    layer.resources.init(&context, &font, &font);
    c_scene_ui_element_multibox* box = layer.add_multibox(&context, {0.0f, -2.5f, 0.0f});
    const uint32_t icons[2] = {c_scene_ui_resources::ICON_KEY, c_scene_ui_resources::ICON_COINS};
    for (uint32_t place : icons) {
        box->button_bar.add_button(
            new c_scene_ui_button_trigger(&context, layer.resources.material(place), nullptr, {}, 2.0f));
    }
    c_scene_ui_element_warning_bar* alert = layer.add_warning_bar(&context, {0.0f, -3.5f, 0.0f});

    mm_material_basic_color flat;
    flat.program = flat.program_color = layer.resources.program_color;
    mm_quad scene;
    mm_ui_init_rect(&context, scene, &flat, 20.0f, 20.0f, 0xffff0000u);

    testing::internal::CaptureStdout();
    while (context.texture_queue.step(context.file_system) || context.resource_queue.step(context.file_system)) {
    }
    testing::internal::GetCapturedStdout();

    mm_camera_perspective camera;
    camera.position = {0.0f, 0.0f, -5.0f};
    camera.fov = 2.0f * atanf(0.4f);
    camera.update(context.aspect);
    for (int t = 0; t < 32; ++t)
        layer.update(&context, camera.position, false, 0);
    ASSERT_EQ(255, box->button_bar.box.alpha);
    context.resource_queue.flush_updates();

    auto draw_frame = [&] {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        context.current_camera = &camera;
        mm_transform near;
        near.position.z = -3.0f;
        scene.draw(&context, near);
        layer.render(&context);
        context.unbind_all();
    };
    draw_frame();
    EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "depth testing is on again";
    GLboolean depth_writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
    EXPECT_EQ(GL_TRUE, depth_writes) << "depth writing is on again";

    auto rgb = [](mm_rgba c) { return mm_rgba{c.r, c.g, c.b, 255}; };
    const mm_rgba blue = {0, 0, 255, 255};
    const mm_rgba bubble = {0, 0, 95, 255}; // black at alpha 160 over blue
    const struct {
        int x, y;
        mm_rgba colour;
        const char* where;
    } pixels[] = {
        {24, 32, texture_colour(icons[0]), "first button"},
        {40, 32, texture_colour(icons[1]), "second button"},
        {32, 32, bubble, "the bubble between the buttons"},
        {18, 38, bubble, "the bubble's top-left corner"},
        {32, 42, blue, "above the bubble"},
        {12, 32, blue, "left of the bubble"},
        {32, 8, blue, "an alert bar at level 0"},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(p.colour, rgb(read_pixel(p.x, p.y))) << p.where;

    alert->set_level(&context, 255);
    context.resource_queue.flush_updates();
    draw_frame();
    EXPECT_EQ(texture_colour(c_scene_ui_resources::ICON_WARNING_BAR), rgb(read_pixel(32, 8))) << "a full alert bar";
    EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
}

} // namespace

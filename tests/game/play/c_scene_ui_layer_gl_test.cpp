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
#include <memory>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace {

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

mm_rgba opaque(mm_rgba c)
{
    return {c.r, c.g, c.b, 255};
}

const mm_rgba BLUE = {0, 0, 255, 255};
const mm_rgba BUBBLE = {0, 0, 95, 255}; // black at alpha 160 over blue

// A layer over the shared materials, each texture of one colour
// (texture_colour), the test font as both fonts; and a scene: a blue quad
// across the whole view at z = -3, nearer the camera than the markers and
// drawn with depth testing and writing on. Through the camera, the plane
// z = 0 shows 16 pixels a unit with the world origin at the window's
// centre, x to the right and y upward.
class c_scene_ui_layer_gl : public mm_gpu_test {
protected:
    void SetUp() override
    {
        mm_gpu_test::SetUp();
        if (!window)
            return;
        copy_basic_shaders();
        for (const char* folder : {"data/rom/icons", "data/rom/characters", "data/rom/characters/portraits"})
            mkdir(folder, 0755);
        for (uint32_t i = 0; i < c_scene_ui_resources::MATERIAL_COUNT; ++i) {
            write_text(std::string("data/rom/") + c_scene_ui_resources::material_files[i],
                       bmp_file(2, 2, 24, bmp_of(texture_colour(i))));
        }
        testing::internal::CaptureStdout();
        context.reset(new mm_context);
        testing::internal::GetCapturedStdout();
        context->window_width = context->framebuffer_width = SIZE;
        context->window_height = context->framebuffer_height = SIZE;
        context->aspect = 1.0f;

        mm_unit_context::write_content("fonts/font_en.fnt", mm_test_font_text(mm_test_latin_codes()));
        mm_shader_program_color_texture* font_program = context->queue_load(new mm_shader_program_color_texture);
        parts.reset(new drawn_parts);
        ASSERT_TRUE(parts->font.load(context.get(), font_program, "fonts/font", 2));
        layer = &parts->layer;
        layer->resources.init(context.get(), &parts->font, &parts->font);

        parts->flat.program = parts->flat.program_color = layer->resources.program_color;
        mm_ui_init_rect(context.get(), parts->scene, &parts->flat, 20.0f, 20.0f, 0xffff0000u);

        camera.position = {0.0f, 0.0f, -5.0f};
        camera.fov = 2.0f * atanf(0.4f);
        camera.update(context->aspect);
    }

    void TearDown() override
    {
        // What the context's queues hold goes before them.
        parts.reset();
        context.reset();
        mm_gpu_test::TearDown();
    }

    // Loads whatever is queued.
    void load_queued()
    {
        testing::internal::CaptureStdout();
        while (context->texture_queue.step(context->file_system) ||
               context->resource_queue.step(context->file_system)) {
        }
        testing::internal::GetCapturedStdout();
    }

    c_scene_ui_element_multibox* add_bar(const mm_vec3& at, const std::vector<uint32_t>& icons)
    {
        c_scene_ui_element_multibox* box = layer->add_multibox(context.get(), at);
        for (uint32_t place : icons) {
            box->button_bar.add_button(
                new c_scene_ui_button_trigger(context.get(), layer->resources.material(place), nullptr, {}, 2.0f));
        }
        return box;
    }

    void draw_frame()
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        context->current_camera = &camera;
        mm_transform near;
        near.position.z = -3.0f;
        parts->scene.draw(context.get(), near);
        layer->render(context.get());
        context->unbind_all();
    }

    struct drawn_parts {
        c_font_local font;
        c_scene_ui_layer layer;
        mm_material_basic_color flat;
        mm_quad scene;
    };

    std::unique_ptr<mm_context> context;
    std::unique_ptr<drawn_parts> parts;
    c_scene_ui_layer* layer = nullptr;
    mm_camera_perspective camera;
};

// Over the scene a multibox whose bar holds two buttons centred at
// (-0.5, 0) and (0.5, 0) in a box from (-1, -0.5) to (1, 0.5), and a
// warning bar at (0, -1.5).
TEST_F(c_scene_ui_layer_gl, a_near_bar_draws_its_bubble_and_icons_over_the_scene)
{
    const uint32_t icons[2] = {c_scene_ui_resources::ICON_KEY, c_scene_ui_resources::ICON_COINS};
    c_scene_ui_element_multibox* box = add_bar({0.0f, -2.5f, 0.0f}, {icons[0], icons[1]});
    c_scene_ui_element_warning_bar* alert = layer->add_warning_bar(context.get(), {0.0f, -3.5f, 0.0f});
    load_queued();
    for (int t = 0; t < 32; ++t)
        layer->update(context.get(), camera.position, false, 0);
    ASSERT_EQ(255, box->button_bar.box.alpha);
    context->resource_queue.flush_updates();

    draw_frame();
    EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "depth testing is on again";
    GLboolean depth_writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
    EXPECT_EQ(GL_TRUE, depth_writes) << "depth writing is on again";

    const struct {
        int x, y;
        mm_rgba colour;
        const char* where;
    } pixels[] = {
        {24, 32, texture_colour(icons[0]), "first button"},
        {40, 32, texture_colour(icons[1]), "second button"},
        {32, 32, BUBBLE, "the bubble between the buttons"},
        {18, 38, BUBBLE, "the bubble's top-left corner"},
        {32, 42, BLUE, "above the bubble"},
        {12, 32, BLUE, "left of the bubble"},
        {32, 8, BLUE, "an alert bar at level 0"},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(p.colour, opaque(read_pixel(p.x, p.y))) << p.where;

    alert->set_level(context.get(), 255);
    context->resource_queue.flush_updates();
    draw_frame();
    EXPECT_EQ(texture_colour(c_scene_ui_resources::ICON_WARNING_BAR), opaque(read_pixel(32, 8)))
        << "a full alert bar";
    EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
}

// A point of interest's bar of two arrows, its buttons centred at (-0.5, 0)
// and (0.5, 0) (pixels 24 and 40 of row 32), and a character standing at
// it, his bubble 0.2 over his feet, so that his words would start at the
// bar's anchor. Once his words show (a refusal, or his name after a
// switch), the arrows still show whole, and the words stand above the
// bar's box (rows above 40).
TEST_F(c_scene_ui_layer_gl, words_stand_above_the_buttons_of_a_bar_beside_them)
{
    const uint32_t icons[2] = {c_scene_ui_resources::ICON_ARROW_LEFT, c_scene_ui_resources::ICON_ARROW_RIGHT};
    c_scene_ui_element_multibox* point = add_bar({0.0f, -2.5f, 0.0f}, {icons[0], icons[1]});
    const mm_vec3 overhead = {0.3f, -2.5f, 0.0f};
    c_scene_ui_element_multibox* character = layer->add_multibox(context.get(), overhead);
    load_queued();
    for (const char* words : {"Cannot", "Tobel"}) {
        SCOPED_TRACE(words);
        character->status.set_text(context.get(), words);
        for (int t = 0; t < 32; ++t) {
            character->set_position(overhead.x, overhead.y, overhead.z);
            layer->update(context.get(), camera.position, false, 0);
        }
        ASSERT_EQ(255, point->button_bar.box.alpha);
        ASSERT_EQ(255, character->status.box.alpha);
        load_queued();
        context->resource_queue.flush_updates();
        draw_frame();
        EXPECT_EQ(texture_colour(icons[0]), opaque(read_pixel(24, 32))) << "the left arrow";
        EXPECT_EQ(texture_colour(icons[1]), opaque(read_pixel(40, 32))) << "the right arrow";
        EXPECT_EQ(BUBBLE, opaque(read_pixel(32, 38))) << "the bar's box under the words";
        int words_pixels = 0;
        for (int y = 41; y < SIZE; ++y)
            for (int x = 0; x < SIZE; ++x)
                words_pixels += opaque(read_pixel(x, y)) == BLUE ? 0 : 1;
        EXPECT_GT(words_pixels, 0) << "the words stand over the bar";
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
}

} // namespace

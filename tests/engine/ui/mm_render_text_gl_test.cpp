/*
 * Draws a line of text with the font the build made and checks the pixels that come back. The font
 * file, its page and the shaders are copied into the test's own content folder, then the font is
 * loaded and the program and texture are queued. The text is laid out before the queues are run,
 * since layout needs only the font's metrics, while drawing needs the finished GL objects. The lit
 * pixels are then counted against a box worked out from the layout's own width and height.
 */
#include "engine/app/mm_context.h"
#include "engine/ui/mm_font.h"
#include "tests/engine/gpu/mm_gpu_fixture.h"
#include "engine/gpu/mm_material_basic_color_texture.h"
#include "engine/gpu/mm_shader_program_color_texture.h"
#include "engine/gpu/mm_texture.h"
#include "engine/ui/mm_ui.h"
#include "engine/ui/mm_ui_element_text.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using mm_render_text_gl = mm_gpu_test;

// A file the build made in its run folder, or "" when it is not there.
std::string run_folder_file(const std::string& path)
{
    // Opened as binary because the page image goes through here as well. An empty file and a
    // missing one both give "", and the caller's assertions refuse either.
    FILE* f = fopen((std::string(MM_RUN_FOLDER) + "/" + path).c_str(), "rb");
    if (!f)
        return "";
    std::string bytes;
    char block[4096];
    size_t n;
    while ((n = fread(block, 1, sizeof block, f)) > 0)
        bytes.append(block, n);
    fclose(f);
    return bytes;
}

struct pixel_box {
    float left, right, bottom, top; // window pixels from the bottom-left corner
};

// Lit pixels inside the box (grown by a pixel for the glyphs' soft edges) and
// outside it.
void count_lit(const std::vector<uint8_t>& pixels, int size, const pixel_box& box, int* inside, int* outside)
{
    *inside = 0;
    *outside = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Four bytes a pixel, rows from the bottom up as glReadPixels delivers them, which
            // matches the box's origin. Alpha is ignored: the clear colour is black with full
            // alpha.
            const uint8_t* p = &pixels[size_t(y * size + x) * 4];
            if (p[0] == 0 && p[1] == 0 && p[2] == 0)
                continue;
            // The pixel's centre is tested, so pixel 10 counts as 10.5 and lies inside a box whose
            // left edge is 11, thanks to the one-pixel margin.
            const float cx = float(x) + 0.5f;
            const float cy = float(y) + 0.5f;
            if (cx > box.left - 1.0f && cx < box.right + 1.0f && cy > box.bottom - 1.0f && cy < box.top + 1.0f)
                ++*inside;
            else
                ++*outside;
        }
    }
}

} // namespace

// Through the UI camera of the 64 x 64 window one UI unit is 32 pixels and
// (0, 0) is the centre; at 1/64 unit a font pixel the 32-pixel font comes out
// at half size.
TEST_F(mm_render_text_gl, a_line_in_the_shipped_english_font_lights_its_box_and_nothing_else)
{
    const std::string font_file = run_folder_file("data/rom/fonts/font_en.fnt");
    ASSERT_FALSE(font_file.empty()) << "build the fonts first (the mm_fonts target)";
    write_text("data/rom/fonts/font_en.fnt", font_file);
    for (const char* name : {"basic_shader_color_texture.glslv", "basic_shader_color_texture.glslf"})
        copy_system_shader(name);

    // Whatever the context prints while it is built is captured and dropped, to keep it out of the
    // test's output.
    testing::internal::CaptureStdout();
    mm_context context;
    testing::internal::GetCapturedStdout();
    context.window_width = context.framebuffer_width = SIZE;
    context.window_height = context.framebuffer_height = SIZE;
    context.aspect = 1.0f;

    mm_material_basic_color_texture material;
    mm_font font;
    ASSERT_TRUE(font.load(&context.file_system, &material, 1, "fonts/font_en.fnt"));
    ASSERT_EQ(1u, font.pages.count());
    const std::string page = run_folder_file(std::string("data/rom/") + font.pages[0].data());
    ASSERT_FALSE(page.empty()) << font.pages[0].data();
    write_text(std::string("data/rom/") + font.pages[0].data(), page);
    mm_shader_program_color_texture* program = context.queue_load(new mm_shader_program_color_texture);
    material.program = program;
    material.program_color_texture = program;
    material.texture = context.get_texture(1, font.pages[0]);

    mm_ui ui;
    mm_ui_element_text* text = new mm_ui_element_text(0.0f, 0.0f, 2.0f, 1.0f, &context, &font, "");
    ui.add_child(text);
    const float scale = 1.0f / 64.0f;
    // The scale and the line height must be in place before set_text, which lays the glyphs out
    // with them. A line height of 32 font pixels becomes 32 / 64 = 0.5 units, or 16 window pixels.
    text->text.slots[0].scale = scale;
    text->text.line_height = float(font.line_height) * scale;
    testing::internal::CaptureStdout();
    text->set_text(&context, "Hello");
    EXPECT_EQ("", testing::internal::GetCapturedStdout()) << "every glyph is in the font";
    ASSERT_EQ(5, text->text.slots[0].batch.count);

    testing::internal::CaptureStdout();
    // The resource queue is stepped only in passes where the texture queue returns false, and the
    // loop ends when both do so in the same pass.
    while (context.texture_queue.step(context.file_system) || context.resource_queue.step(context.file_system)) {
    }
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    ASSERT_NE(0u, program->program);
    ASSERT_NE(0u, material.texture->texture);

    // The block is centred: width x height around (0, 0).
    const pixel_box box = {32.0f - text->text.width / 2.0f * 32.0f, 32.0f + text->text.width / 2.0f * 32.0f,
                           32.0f - text->text.height / 2.0f * 32.0f, 32.0f + text->text.height / 2.0f * 32.0f};
    // A box about as wide as the window would leave hardly any pixels outside to check, and a very
    // narrow one could not hold the lit pixels expected below.
    ASSERT_GT(box.right - box.left, 20.0f);
    ASSERT_LT(box.right - box.left, 60.0f);

    // With this blending a fully transparent texel leaves the black background as it was, so only
    // the visible part of a glyph's quad counts as lit.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    std::vector<uint8_t> pixels(size_t(SIZE * SIZE * 4));
    int inside = 0;
    int outside = 0;
    // The second pass changes only shown_count, without a new layout, so the 'H' stays where the
    // whole word put it. The clear in each pass keeps the five glyphs of the first from being
    // counted in the second.
    for (int shown : {5, 1}) {
        SCOPED_TRACE(testing::Message() << shown << " glyphs shown");
        text->shown_count = shown;
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ui.draw(&context);
        context.unbind_all();
        EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
        read_pixels(0, 0, SIZE, SIZE, pixels.data());
        // One glyph: only the box of the 'H'.
        pixel_box drawn = box;
        // The 'H' starts at the left edge of the box and takes its advance in font pixels times 32
        // / 64: an advance of 20 would be 10 window pixels.
        if (shown == 1)
            drawn.right = box.left + float(font.find_glyph('H')->xadvance) * scale * 32.0f;
        count_lit(pixels, SIZE, drawn, &inside, &outside);
        EXPECT_GT(inside, 20) << "the glyphs are drawn";
        EXPECT_EQ(0, outside) << "nothing is drawn outside the text's box";
    }
    glDisable(GL_BLEND);
}

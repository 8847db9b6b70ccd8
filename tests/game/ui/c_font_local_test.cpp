/*
 * Checks how a font gets its file from a base name and a language number, and how its material
 * gets the font's page as texture. Font files are written through the unit context, then a fresh
 * font is loaded against that context and its glyphs, material and printed output are inspected.
 * The second test also reads the context's texture queue, to show that neither a font without a
 * page nor a missing file leaves a texture load pending.
 */
#include "game/ui/c_font_local.h"

#include "tests/engine/ui/mm_font_fixture.h"
#include "engine/gpu/mm_shader_program_color_texture.h"
#include "engine/gpu/mm_texture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class c_font_local_test : public ::testing::Test {
protected:
    // A font file whose page is named after the file.
    static void write_font(const std::string& name)
    {
        // The 13 is the length of test_page.bmp. If the fixture's text no longer held that name,
        // find would return npos and replace would throw.
        std::string text = mm_test_font_text(mm_test_codes("ab"));
        text.replace(text.find("test_page.bmp"), 13, name + ".bmp");
        mm_unit_context::write_content(name, text);
    }

    mm_unit_context unit;
    // A reference into unit, which must stay declared first because members are built in
    // declaration order.
    mm_context& context = unit.context;
    mm_shader_program_color_texture program;
};

} // namespace

TEST_F(c_font_local_test, the_language_names_the_file_and_the_first_page_the_texture)
{
    // Language 13 gives no code, yet the underscore stays and the load still succeeds.
    struct {
        const char* base;
        uint32_t language;
        const char* file;
    } cases[] = {
        {"fonts/font", 2, "fonts/font_en.fnt"},
        {"fonts/bold", 0, "fonts/bold_ar.fnt"},
        {"fonts/title", 12, "fonts/title_tr.fnt"},
        {"fonts/font", 13, "fonts/font_.fnt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        write_font(c.file);
        c_font_local font;
        testing::internal::CaptureStdout();
        EXPECT_TRUE(font.load(&context, &program, c.base, c.language));
        EXPECT_EQ("", testing::internal::GetCapturedStdout());
        EXPECT_NE(nullptr, font.font.find_glyph('a'));
        EXPECT_EQ(&font.material, font.font.material);
        EXPECT_EQ(&program, font.material.program);
        EXPECT_EQ(&program, font.material.program_color_texture);
        // Fatal, because the checks below dereference the texture.
        ASSERT_NE(nullptr, font.material.texture);
        EXPECT_EQ(std::string(c.file) + ".bmp", font.material.texture->file_name.data());
        EXPECT_EQ(1, font.material.texture->root);
        EXPECT_EQ(font.material.texture, context.find_texture(1, font.material.texture->file_name))
            << "the texture is the context's";
    }
}

TEST_F(c_font_local_test, without_a_page_no_texture_is_asked_for)
{
    mm_unit_context::write_content("fonts/font_en.fnt", "<font><chars><char id='97' width='4'/></chars></font>");
    c_font_local font;
    EXPECT_TRUE(font.load(&context, &program, "fonts/font", 2));
    EXPECT_EQ(nullptr, font.material.texture) << "drawn with texture 0";
    EXPECT_EQ(0u, context.texture_queue.pending_loads.count());
    EXPECT_EQ(&program, font.material.program);

    // Language 3 maps to fr, a file this test has not written, so the load fails with a message
    // and leaves the texture null.
    c_font_local missing;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(missing.load(&context, &program, "fonts/font", 3));
    EXPECT_EQ("mm_font: cannot read font fonts/font_fr.fnt\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(nullptr, missing.material.texture);
    EXPECT_EQ(0u, context.texture_queue.pending_loads.count());
}

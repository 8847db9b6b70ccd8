/*
 * Checks how mm_font turns the XML of a font file into metrics, page names, glyph records and
 * kerning pairs. The tests write their text into the content folder and load it through the
 * context's file system, comparing both the resulting fields and what was printed on the way.
 * Accepted files go through the fixture's load into one shared font, so a second call adds to the
 * first. Refused files each get a new mm_font, so that its empty state can be checked.
 */
#include "engine/ui/mm_font.h"
#include "tests/engine/ui/mm_font_fixture.h"
#include "engine/gpu/mm_material.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class mm_font_test : public ::testing::Test {
protected:
    // Loads text as a font file, returning what was printed.
    std::string load(const std::string& text)
    {
        // The file is written before the capture starts, so the returned text holds only what
        // font.load prints. The result goes to loaded instead of being asserted here, which leaves
        // each test free to check it.
        mm_unit_context::write_content("fonts/test.fnt", text);
        testing::internal::CaptureStdout();
        loaded = font.load(&context.file_system, &material, 1, "fonts/test.fnt");
        return testing::internal::GetCapturedStdout();
    }

    // The order matters: context is a reference into unit, and font is given a pointer to
    // material, so each must be declared after what it refers to and is destroyed before it.
    mm_unit_context unit;
    mm_context& context = unit.context;
    mm_material material;
    mm_font font;
    bool loaded = false;
};

} // namespace

TEST_F(mm_font_test, metrics_pages_glyphs_and_kerning_come_from_the_file)
{
    // The attributes are chosen to tell the rules apart: a second "common", a page outside
    // "pages", a foreign element in each list, and numbers that do not fit their fields.
    EXPECT_EQ("", load("<font>"
                       "<common lineHeight='32' base='26' scaleW='256' scaleH='256'/>"
                       "<common lineHeight='99'/>"
                       "<page file='outside.bmp'/>"
                       "<pages><page file='first.bmp'/><other file='no.bmp'/><page file='second.bmp'/></pages>"
                       "<chars count='3'>"
                       "<char id='65' x='0' y='0' width='16' height='32' xoffset='-1' yoffset='2' xadvance='15'/>"
                       "<anything id='8364' x='64' y='128' width='32' height='64'/>"
                       "<char id='9' x='70000' width='-1' xadvance='65537'/>"
                       "</chars>"
                       "<kernings><kerning first='65' second='86' amount='-2'/>"
                       "<pair first='86' second='65' amount='200'/>"
                       "<kerning first='65601' second='131158' amount='7'/></kernings>"
                       "</font>"));
    EXPECT_TRUE(loaded);
    EXPECT_EQ(&material, font.material);
    EXPECT_EQ(32, font.line_height) << "only the first \"common\" is read";
    EXPECT_EQ(26, font.base);
    EXPECT_EQ(256, font.scale_w);
    EXPECT_EQ(256, font.scale_h);
    ASSERT_EQ(2u, font.pages.count()) << "pages outside \"pages\" and other elements in it are passed over";
    EXPECT_STREQ("first.bmp", font.pages[0].data());
    EXPECT_STREQ("second.bmp", font.pages[1].data());
    EXPECT_EQ(3u, font.glyph_records.count());

    const mm_font::glyph* a = font.find_glyph(65);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(16, a->width);
    EXPECT_EQ(32, a->height);
    EXPECT_EQ(-1, a->xoffset);
    EXPECT_EQ(2, a->yoffset);
    EXPECT_EQ(15, a->xadvance);
    // Texture coordinates are pixels over the page size, with v counted up from the bottom: the
    // right edge is (0 + 16) / 256 = 0.0625 and the bottom is 1 - (0 + 32) / 256 = 0.875.
    EXPECT_FLOAT_EQ(0.0f, a->u_left);
    EXPECT_FLOAT_EQ(0.0625f, a->u_right);
    EXPECT_FLOAT_EQ(0.875f, a->v_bottom);
    EXPECT_FLOAT_EQ(1.0f, a->v_top);

    // Any element name in "chars"; missing attributes read 0.
    const mm_font::glyph* euro = font.find_glyph(8364);
    ASSERT_NE(nullptr, euro);
    EXPECT_FLOAT_EQ(0.25f, euro->u_left);
    EXPECT_FLOAT_EQ(0.375f, euro->u_right);
    EXPECT_FLOAT_EQ(0.25f, euro->v_bottom);
    EXPECT_FLOAT_EQ(0.5f, euro->v_top);
    EXPECT_EQ(0, euro->xadvance);

    // Values are cut to 16 bits; x and width enter the sums unsigned.
    const mm_font::glyph* tab = font.find_glyph(9);
    ASSERT_NE(nullptr, tab);
    EXPECT_EQ(-1, tab->width);
    EXPECT_EQ(1, tab->xadvance);
    // 70000 - 65536 leaves 4464 for x, and the width of -1 counts as 65535 in the sum although the
    // field itself reads back as -1.
    EXPECT_FLOAT_EQ(4464.0f / 256.0f, tab->u_left);
    EXPECT_FLOAT_EQ((4464.0f + 65535.0f) / 256.0f, tab->u_right);

    EXPECT_EQ(nullptr, font.find_glyph(66));
    // Two records share this key, with amounts -2 and 7; the lookup gives the one that came first
    // in the file.
    EXPECT_EQ(-2, font.find_kerning(65, 86));
    // 200 does not fit a signed byte and wraps to 200 - 256 = -56.
    EXPECT_EQ(-56, font.find_kerning(86, 65)) << "200 kept as a signed byte";
    EXPECT_EQ(0, font.find_kerning(65, 65));
    EXPECT_EQ((65u << 16) ^ 86u, mm_font::kerning_key(65, 86));
    // The key keeps 16 bits of each code: the third pair lands on (65, 86) too.
    EXPECT_EQ(3u, font.kernings.count());
    // 65601 is 65536 + 65 and 131158 is 2 * 65536 + 86, so the low 16 bits of the codes are 65 and
    // 86.
    EXPECT_EQ(mm_font::kerning_key(65601, 131158), mm_font::kerning_key(65, 86));
}

TEST_F(mm_font_test, a_second_file_adds_to_what_the_font_holds)
{
    load(mm_test_font_text(mm_test_codes("ab")));
    load(mm_test_font_text(mm_test_codes("c")));
    EXPECT_EQ(3u, font.glyph_records.count());
    // Both files name the same page, yet it is listed twice: pages are appended without looking
    // for duplicates.
    EXPECT_EQ(2u, font.pages.count());
    EXPECT_NE(nullptr, font.find_glyph('a'));
    EXPECT_NE(nullptr, font.find_glyph('c'));
}

TEST_F(mm_font_test, a_file_that_gives_no_font_is_refused_with_a_line_and_adds_nothing)
{
    struct {
        const char* name;
        const char* text; // null: no file
        const char* printed_before; // the XML reader's own line, when it has one
    } cases[] = {
        {"missing file", nullptr, ""},
        {"empty file", "", "rapidxml: "},
        {"not XML", "\x89PNG\r\n\x1a\n\0\0\0", "rapidxml: "},
        {"cut off", "<font><common lineHeight='32'/><chars><char id='65' x='0", "rapidxml: "},
        {"unclosed", "<font><chars><char id='65'/>", "rapidxml: "},
        {"other root", "<fnt><common lineHeight='32'/></fnt>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mm_font empty;
        // The cases share one path, so a null text has to delete the file; one left there earlier
        // would be loaded instead.
        if (c.text)
            mm_unit_context::write_content("fonts/bad.fnt", c.text);
        else
            remove("data/rom/fonts/bad.fnt");
        testing::internal::CaptureStdout();
        EXPECT_FALSE(empty.load(&context.file_system, &material, 1, "fonts/bad.fnt"));
        std::string printed = testing::internal::GetCapturedStdout();
        // The reader's line must come first in the output. For an empty printed_before the search
        // matches at 0 whatever was printed, so those cases rest on the next check.
        EXPECT_EQ(0u, printed.find(c.printed_before)) << printed;
        EXPECT_NE(std::string::npos, printed.find("mm_font: cannot read font fonts/bad.fnt\n")) << printed;
        EXPECT_EQ(0, empty.line_height);
        EXPECT_EQ(0u, empty.pages.count());
        EXPECT_EQ(0u, empty.glyph_records.count());
        EXPECT_EQ(nullptr, empty.find_glyph('A'));
    }
}

TEST_F(mm_font_test, odd_values_load_without_harm)
{
    // Numbers are leading digits; a page size of 0 gives non-finite texture
    // coordinates, which are only drawn with.
    EXPECT_EQ("", load("<font><common lineHeight='12px' scaleW='0' scaleH='abc'/>"
                       "<chars><char id='-5' width='x' xadvance='99999999999'/><char/>"
                       "<char id='66' x='8' y='8' width='8' height='8'/></chars>"
                       "<kernings><kerning/><kerning first='1' second='2' amount='-300'/></kernings></font>"));
    EXPECT_TRUE(loaded);
    EXPECT_EQ(12, font.line_height);
    EXPECT_EQ(3u, font.glyph_records.count());
    EXPECT_NE(nullptr, font.find_glyph(uint32_t(-5)));
    EXPECT_NE(nullptr, font.find_glyph(0));
    // The value is first held at 2147483647, or 0x7fffffff, whose low 16 bits are 0xffff, read as
    // -1.
    EXPECT_EQ(-1, font.find_glyph(uint32_t(-5))->xadvance) << "the largest int, cut to 16 bits";
    // -300 wraps in a signed byte to -300 + 256 = -44.
    EXPECT_EQ(-44, font.find_kerning(1, 2));
    EXPECT_EQ(0, font.find_kerning(0, 0));
}

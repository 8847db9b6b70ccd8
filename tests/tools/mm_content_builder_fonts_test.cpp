// The localised fonts the build puts into the run folder, read by the rules
// of the game's font reader: the XML form of the BMFont format, the first
// "common", every "page" in "pages", every element child of "chars" and of
// "kernings"; all glyphs drawn from the first page, a BMP that the texture
// loader reads through mm_image.
#include "game/records/c_local_table.h"
#include "engine/files/mm_xml_archive.h"

#include "engine/files/mm_file_system.h"
#include "engine/files/mm_image.h"
#include "engine/core/mm_string.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// Reads the built fonts and text tables back from the run folder and checks that they fit each
// other. read_font turns one font file into a plain fnt_file, which the tests then compare with
// its page picture, with sample letters of each script and with the characters that the tables
// use. These style names, joined with the language codes, give the file names, 4 x 13 = 52 fonts.
// One file system, made on first use, serves all these reads. The last test stands apart and
// compares the committed data files with their copies.
const char* const g_styles[] = {"font", "bold", "italic", "title"};

struct fnt_glyph {
    int32_t x, y, width, height, xoffset, yoffset, xadvance;
};

struct fnt_kerning {
    int32_t first, second, amount;
};

// What read_font found in one file. When found is false the lists are empty and the sizes 0, so a
// test that skips the check sees a font without glyphs. The kernings keep the order of the file.
struct fnt_file {
    bool found = false;
    int16_t line_height = 0, base = 0, scale_w = 0, scale_h = 0;
    std::vector<std::string> pages;
    std::map<uint32_t, fnt_glyph> glyphs;
    std::vector<fnt_kerning> kernings;

    // Gives null for a missing glyph. The pointer leads into the map, so it is good only as long
    // as this fnt_file lives.
    const fnt_glyph* find(uint32_t code) const
    {
        auto at = glyphs.find(code);
        return at == glyphs.end() ? nullptr : &at->second;
    }
};

// Builds a full path for ROOT_ABSOLUTE, so these tests do not depend on the working folder. The
// argument has no leading slash.
std::string content_path(const std::string& path)
{
    return std::string(MM_RUN_FOLDER) + "/data/rom/" + path;
}

// The file system reports the missing content archive when it starts.
mm_file_system& quiet_file_system()
{
    // Made once and never deleted, so it lasts until the process ends. The first call must not
    // come inside another capture of standard output, because gtest allows one at a time.
    static mm_file_system* files = [] {
        testing::internal::CaptureStdout();
        mm_file_system* made = new mm_file_system();
        testing::internal::GetCapturedStdout();
        return made;
    }();
    return *files;
}

// Does not fail the test when the file has no "font" root: it returns with found still false and
// leaves the verdict to the caller. A repeated glyph id does count as a failure here.
fnt_file read_font(const std::string& name)
{
    typedef mm_xml_archive::node node;
    fnt_file font;
    mm_xml_archive archive(false);
    archive.load(&quiet_file_system(), mm_file_system::ROOT_ABSOLUTE, content_path(name).c_str());
    node* root = archive.bind_root("font");
    if (!root)
        return font;
    font.found = true;
    node* common = archive.bind_element(root, "common");
    archive.bind_s16(common, "lineHeight", &font.line_height);
    archive.bind_s16(common, "base", &font.base);
    archive.bind_s16(common, "scaleW", &font.scale_w);
    archive.bind_s16(common, "scaleH", &font.scale_h);
    node* pages = archive.bind_element(root, "pages");
    for (node* page = mm_xml_archive::find_child(pages, "page"); page; page = mm_xml_archive::find_next(page, "page")) {
        mm_string file;
        archive.bind_string(page, "file", &file);
        font.pages.push_back(file.data());
    }
    // A null name accepts an element child of any name, unlike the page loop above, which asks for
    // "page".
    for (node* e = mm_xml_archive::find_child(archive.bind_element(root, "chars"), nullptr); e;
         e = mm_xml_archive::find_next(e, nullptr)) {
        int32_t id = 0;
        fnt_glyph glyph;
        archive.bind_int(e, "id", &id);
        archive.bind_int(e, "x", &glyph.x);
        archive.bind_int(e, "y", &glyph.y);
        archive.bind_int(e, "width", &glyph.width);
        archive.bind_int(e, "height", &glyph.height);
        archive.bind_int(e, "xoffset", &glyph.xoffset);
        archive.bind_int(e, "yoffset", &glyph.yoffset);
        archive.bind_int(e, "xadvance", &glyph.xadvance);
        // emplace keeps the first glyph of an id and returns false for a second one. Without this
        // check the map would hide the duplicate.
        EXPECT_TRUE(font.glyphs.emplace(uint32_t(id), glyph).second) << name << ": glyph " << id << " twice";
    }
    for (node* e = mm_xml_archive::find_child(archive.bind_element(root, "kernings"), nullptr); e;
         e = mm_xml_archive::find_next(e, nullptr)) {
        fnt_kerning kerning;
        archive.bind_int(e, "first", &kerning.first);
        archive.bind_int(e, "second", &kerning.second);
        archive.bind_int(e, "amount", &kerning.amount);
        font.kernings.push_back(kerning);
    }
    return font;
}

// The thirteen codes of the localisation table, in its order.
std::vector<std::string> language_codes()
{
    std::vector<std::string> codes;
    // The table has no count to ask for here: the loop stops at the first index whose code is
    // empty.
    for (uint32_t i = 0; c_local_table::get_language_code(i).length(); ++i)
        codes.push_back(c_local_table::get_language_code(i).data());
    return codes;
}

// Gives names such as "bold_cn", style by style. They serve both as test parameters and as the
// visible test names.
std::vector<std::string> every_font_base()
{
    std::vector<std::string> bases;
    for (const char* style : g_styles)
        for (const std::string& code : language_codes())
            bases.push_back(std::string(style) + "_" + code);
    return bases;
}

// For example, "bold" and "cn" give "fonts/bold_cn.fnt".
std::string font_name(const std::string& style, const std::string& code)
{
    return "fonts/" + style + "_" + code + ".fnt";
}

// The parameter is a font's base name such as "title_tr". The plain tests below use the same suite
// name without this class. They do not clash with the parameterised ones, which gtest lists under
// the prefix "every_font/".
class mm_content_builder_fonts : public testing::TestWithParam<std::string> {};

TEST(mm_content_builder_fonts, a_font_exists_for_every_style_and_every_language_code)
{
    // Comes first because an empty list of codes would let the loops below pass without checking a
    // font.
    ASSERT_EQ(13u, language_codes().size());
    for (const char* style : g_styles)
        for (const std::string& code : language_codes())
            EXPECT_TRUE(read_font(font_name(style, code)).found) << font_name(style, code);
}

// Works in two passes that share one map of the page. The first marks the cells of each glyph's
// rectangle and stops at an overlap; the second walks the pixels and counts ink in cells that no
// glyph has marked.
TEST_P(mm_content_builder_fonts, the_font_has_one_page_holding_every_glyph_with_ink_only_inside_glyphs)
{
    const std::string name = "fonts/" + GetParam() + ".fnt";
    fnt_file font = read_font(name);
    ASSERT_TRUE(font.found) << name;
    EXPECT_GT(font.line_height, 0);
    EXPECT_GT(font.base, 0);
    EXPECT_LE(font.base, font.line_height);
    ASSERT_EQ(1u, font.pages.size()) << "the reader draws every glyph from the first page";
    EXPECT_EQ("fonts/" + GetParam() + "_0.bmp", font.pages[0]);
    // The largest texture that every GL 2.1 driver takes.
    EXPECT_LE(font.scale_w, 2048);
    EXPECT_LE(font.scale_h, 2048);

    // The layout shows 'X' for every character a font lacks.
    EXPECT_NE(nullptr, font.find('X'));
    // A space draws nothing, so its advance is what separates words.
    const fnt_glyph* space = font.find(' ');
    ASSERT_NE(nullptr, space);
    EXPECT_GT(space->xadvance, 0);

    mm_image page;
    ASSERT_TRUE(page.load_bmp(quiet_file_system(), mm_file_system::ROOT_ABSOLUTE,
                              content_path(font.pages[0]).c_str()));
    // The pixel lookup below steps four bytes per pixel, so a page of another kind must stop the
    // test here.
    ASSERT_EQ(mm_image::KIND_RGBA8, page.kind) << "the text material needs the coverage in alpha";
    // Glyph positions are given on the font's stated scale. They can be used as pixel positions
    // only when that scale and the picture have the same size.
    ASSERT_EQ(font.scale_w, page.width);
    ASSERT_EQ(font.scale_h, page.height);

    // Rectangles inside the page and apart from each other.
    std::vector<uint8_t> covered(size_t(page.width) * page.height, 0);
    for (const auto& [code, glyph] : font.glyphs) {
        // These must stop the test and not just report, because the loops below use the rectangle
        // as indices into covered.
        ASSERT_GE(glyph.width, 0) << code;
        ASSERT_GE(glyph.height, 0) << code;
        ASSERT_TRUE(glyph.x >= 0 && glyph.y >= 0 && glyph.x + glyph.width <= page.width &&
                    glyph.y + glyph.height <= page.height)
            << "glyph " << code << " leaves the page";
        // The right and bottom edges are exclusive, so a glyph at x 10 with width 5 takes columns
        // 10 to 14. A glyph of width 0 marks nothing.
        for (int32_t y = glyph.y; y < glyph.y + glyph.height; ++y)
            for (int32_t x = glyph.x; x < glyph.x + glyph.width; ++x) {
                uint8_t& cell = covered[size_t(y) * page.width + x];
                ASSERT_EQ(0, cell) << "glyph " << code << " overlaps another at " << x << ", " << y;
                cell = 1;
            }
    }

    // The file's y runs down from the top; the BMP's rows run up from the
    // bottom. White everywhere, so only alpha shapes the text.
    auto pixel = [&](int32_t x, int32_t y) {
        // On a page 256 high, y 0 is the stored row 255 and y 255 is the stored row 0. The stride
        // is used for the row step because it is the distance between rows in the buffer.
        return page.pixels.data() + size_t(page.height - 1 - y) * page.stride + size_t(x) * 4;
    };
    // Both faults are counted over the page and reported once, since a check at each pixel could
    // print millions of messages.
    uint32_t stray_ink = 0;
    uint32_t not_white = 0;
    for (int32_t y = 0; y < page.height; ++y)
        for (int32_t x = 0; x < page.width; ++x) {
            const unsigned char* p = pixel(x, y);
            // The colour is checked even where alpha is 0.
            not_white += p[0] != 255 || p[1] != 255 || p[2] != 255;
            stray_ink += p[3] != 0 && !covered[size_t(y) * page.width + x];
        }
    EXPECT_EQ(0u, not_white);
    EXPECT_EQ(0u, stray_ink);
    for (const auto& [code, glyph] : font.glyphs) {
        // The search ends at the first pixel with alpha. A glyph of width 0 never enters it and
        // rightly has no ink, while a glyph with a width but a blank rectangle fails.
        bool ink = false;
        for (int32_t y = glyph.y; y < glyph.y + glyph.height && !ink; ++y)
            for (int32_t x = glyph.x; x < glyph.x + glyph.width && !ink; ++x)
                ink = pixel(x, y)[3] != 0;
        EXPECT_EQ(glyph.width > 0, ink) << "glyph " << code << " of " << name;
    }

    // Both letters of a pair need a glyph, or the pair could never be used. An amount of 0 is
    // refused because it would move nothing.
    for (const fnt_kerning& kerning : font.kernings) {
        EXPECT_TRUE(font.find(uint32_t(kerning.first)) && font.find(uint32_t(kerning.second)))
            << kerning.first << ", " << kerning.second;
        EXPECT_TRUE(kerning.amount != 0 && kerning.amount >= -128 && kerning.amount <= 127)
            << "the reader keeps a signed byte: " << kerning.amount;
    }
}

// gtest takes only letters, digits and underscores in these names and needs each to be unique,
// which style, underscore and code provide.
INSTANTIATE_TEST_SUITE_P(every_font, mm_content_builder_fonts, testing::ValuesIn(every_font_base()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(mm_content_builder_fonts, every_style_of_a_language_has_the_letters_of_its_script)
{
    struct sample {
        const char* code;
        // In UTF-32 one element is one code point, so a letter can be looked up as a glyph id
        // without decoding.
        std::u32string letters;
    };
    // Entries are found by their code, so their order does not matter. The Arabic sample asks for
    // joined presentation forms such as U+FE91 and the ligature U+FEFB beside the base letters.
    const sample samples[] = {
        {"ar", U"\u0627\u0628\u062A\u0644\u0645\u064A\u0660\u0669\uFE8D\uFE91\uFE92\uFE90\uFEFB\u060C\u061F"},
        {"br", U"ãõçÁÉÍÓÚâêô"},
        {"en", U"AZaz09.,!?'\"()…–€"},
        {"fr", U"éèêëçàùûôœŒ«»"},
        {"de", U"ÄÖÜäöüß„“"},
        {"it", U"àèéìòù"},
        {"ja", U"あいうアイウーを、。「」！"},
        {"kr", U"ㄱㄴㅎㅏㅣ、。！"},
        {"ru", U"АБВЖЯабвжяЁё№"},
        {"cn", U"、。「」！，："},
        {"tw", U"、。「」！，："},
        {"es", U"ñÑ¿¡áéíóú"},
        {"tr", U"ğĞıİşŞçÇöÖüÜ"},
    };
    // Catches a language that was added to the table without a sample here.
    ASSERT_EQ(language_codes().size(), std::size(samples));
    for (const sample& s : samples)
        for (const char* style : g_styles) {
            // There is no check of found: a font that did not load has no glyphs, so each of its
            // letters is reported as lacking.
            fnt_file font = read_font(font_name(style, s.code));
            for (char32_t letter : s.letters)
                EXPECT_NE(nullptr, font.find(uint32_t(letter)))
                    << font_name(style, s.code) << " lacks U+" << std::hex << uint32_t(letter);
        }
}

// Key and text of every row of a committed localisation table, in file order.
std::vector<std::pair<std::string, std::string>> read_table_rows(const std::string& code)
{
    typedef mm_xml_archive::node node;
    // A list and not a map, so that repeated keys and the order of the rows survive for the row by
    // row comparison.
    std::vector<std::pair<std::string, std::string>> rows;
    mm_xml_archive archive(false);
    archive.load(&quiet_file_system(), mm_file_system::ROOT_ABSOLUTE,
                 content_path("script/loc_" + code + ".xml").c_str());
    node* root = archive.bind_root("loc");
    for (node* row = mm_xml_archive::find_child(archive.bind_element(root, "rows"), "row"); row;
         row = mm_xml_archive::find_next(row, "row")) {
        mm_string key, text;
        archive.bind_string(row, "index", &key);
        archive.bind_string(row, "value", &text);
        rows.emplace_back(key.data(), text.data());
    }
    return rows;
}

// The code points of UTF-8 text; a broken sequence gives 0xFFFFFFFF.
std::vector<uint32_t> code_points(const std::string& text)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        const uint8_t lead = uint8_t(text[i]);
        // The first byte tells the length of the sequence. A byte from 0x80 to 0xBF can only
        // continue one, so as a lead it gives 0 and counts as broken.
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        // Also true when the text ends inside a sequence. Decoding stops there, and the marker is
        // no real code point, so the glyph check of the caller reports the text.
        if (!length || i + length > text.size()) {
            out.push_back(0xFFFFFFFFu);
            break;
        }
        // The mask drops the length bits of the lead: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four. For C3 A9 the lead gives 3, and 3 << 6 | 0x29 is 0xE9.
        uint32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (size_t k = 1; k < length; ++k)
            code = code << 6 | (uint8_t(text[i + k]) & 0x3F);
        out.push_back(code);
        i += length;
    }
    return out;
}

// Rows that may read as the English row does: the characters' names, which
// the Latin-script tables keep as they are.
const char* const g_rows_alike_in_every_language[] = {
    "LOC_CHARACTER_NAME_LIRENNE", "LOC_CHARACTER_NAME_BRASK",   "LOC_CHARACTER_NAME_TUNNICK",
    "LOC_CHARACTER_NAME_TOBEL",   "LOC_CHARACTER_NAME_KOVRIN",  "LOC_CHARACTER_NAME_VIMSEL",
    "LOC_CHARACTER_NAME_BRUNETH", "LOC_CHARACTER_NAME_FENNICK", "LOC_CHARACTER_NAME_OSZLAN",
};

// Compares each table with the English one by position, so the keys must come in the same order.
// Then each style's font is checked for the characters of the texts.
TEST(mm_content_builder_fonts, every_table_translates_the_english_rows_with_characters_its_fonts_have)
{
    const std::vector<std::pair<std::string, std::string>> english = read_table_rows("en");
    ASSERT_FALSE(english.empty());
    for (const std::string& code : language_codes()) {
        SCOPED_TRACE(code);
        const std::vector<std::pair<std::string, std::string>> rows = read_table_rows(code);
        // Must stop the test on a mismatch, since the loop below indexes both tables with i.
        ASSERT_EQ(english.size(), rows.size());
        for (size_t i = 0; i < english.size(); ++i) {
            EXPECT_EQ(english[i].first, rows[i].first) << "row " << i;
            // Arabic has a check of its own below: no Latin letter at all.
            if (code == "en" || code == "ar" || english[i].second != rows[i].second)
                continue;
            bool alike = false;
            for (const char* key : g_rows_alike_in_every_language)
                alike = alike || english[i].first == key;
            // Reached only by a row whose text equals the English one in a language other than
            // English and Arabic.
            EXPECT_TRUE(alike) << english[i].first << " is still English: " << rows[i].second;
        }
        for (const char* style : g_styles) {
            // Rows are read without a style, so each of the four fonts must hold the characters of
            // the whole table. A line break needs no glyph.
            const fnt_file font = read_font(font_name(style, code));
            ASSERT_TRUE(font.found);
            for (const auto& [key, text] : rows)
                for (uint32_t letter : code_points(text))
                    EXPECT_TRUE(letter == '\n' || font.find(letter))
                        << font_name(style, code) << " lacks U+" << std::hex << letter << " of " << key;
        }
        // Right to left, a Latin word or number would read backwards. The
        // renderer's font-slot markup ("<1>") is not shown.
        if (code == "ar")
            for (const auto& [key, text] : rows) {
                bool in_markup = false;
                for (uint32_t letter : code_points(text)) {
                    // For "<1>" the '<' turns the flag on, the '1' keeps it on and the '>' turns
                    // it off. The '>' itself is neither letter nor digit, so it passes.
                    in_markup = letter == '<' || (in_markup && letter != '>');
                    // The test for below 0x80 comes before isalnum, which is defined only for
                    // values of an unsigned char and EOF. Arabic digits such as U+0660 lie above
                    // it and are allowed.
                    EXPECT_FALSE(!in_markup && letter < 0x80 && isalnum(int(letter)))
                        << key << " holds '" << char(letter) << "'";
                }
            }
    }
}

TEST(mm_content_builder_fonts, bold_italic_and_title_differ_from_the_regular_font_as_named)
{
    // One language of the alphabetic faces, one of the CJK face whose bold
    // and italic are made from the regular outlines. The slant shows best on
    // a letter that is one tall stem.
    const struct {
        const char* code;
        uint32_t letter;
    } cases[] = {{"en", 'H'}, {"cn", 0x4E2D}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        fnt_file regular = read_font(font_name("font", c.code));
        fnt_file bold = read_font(font_name("bold", c.code));
        fnt_file italic = read_font(font_name("italic", c.code));
        fnt_file title = read_font(font_name("title", c.code));
        const fnt_glyph* r = regular.find(c.letter);
        const fnt_glyph* b = bold.find(c.letter);
        const fnt_glyph* t = title.find(c.letter);
        // The stem is 'l' in both cases, so the CJK fonts must have this Latin letter too.
        const fnt_glyph* stem = regular.find('l');
        const fnt_glyph* slanted_stem = italic.find('l');
        // Covers fonts that failed to load as well, because find gives null for them. The lines
        // below use the pointers unchecked.
        ASSERT_TRUE(r && b && t && stem && slanted_stem);
        EXPECT_GT(b->xadvance, r->xadvance) << "bold is wider";
        EXPECT_GE(slanted_stem->width, stem->width + 4) << "the slant widens an upright stem";
        EXPECT_EQ(slanted_stem->xadvance, stem->xadvance) << "the slant keeps the advance";
        EXPECT_GT(title.line_height, regular.line_height);
        EXPECT_GT(t->height, r->height);
    }
}

TEST(mm_content_builder_fonts, latin_letters_sit_on_the_baseline_and_pairs_kern_tighter)
{
    fnt_file font = read_font(font_name("font", "en"));
    const fnt_glyph* cap = font.find('X');
    const fnt_glyph* small = font.find('x');
    const fnt_glyph* descender = font.find('g');
    ASSERT_TRUE(cap && small && descender);
    // A rectangle may hold a transparent border of a pixel or two around the ink.
    const int32_t cap_bottom = cap->yoffset + cap->height;
    // yoffset runs down from the top of the line, so yoffset plus height is the rectangle's bottom
    // on the same scale as base. With a base of 30, bottoms from 30 to 32 pass.
    EXPECT_GE(cap_bottom, font.base);
    EXPECT_LE(cap_bottom, font.base + 2);
    EXPECT_EQ(cap_bottom, small->yoffset + small->height);
    EXPECT_GT(small->yoffset, cap->yoffset + 4) << "x-height below cap height";
    EXPECT_GT(descender->yoffset + descender->height, font.base + 4) << "g reaches below the baseline";
    EXPECT_GE(cap->yoffset, 0);

    // Gives the first match, or 0 when the pair is not listed. The two cannot be confused, because
    // the test of each font refuses a stored amount of 0.
    auto amount = [&](char first, char second) {
        for (const fnt_kerning& k : font.kernings)
            if (k.first == first && k.second == second)
                return k.amount;
        return 0;
    };
    EXPECT_LT(amount('A', 'V'), 0);
    EXPECT_LT(amount('T', 'o'), 0);
    EXPECT_EQ(0, amount('H', 'H'));
}

// Goes one way, from the source to the copy. Further files in the run folder are no failure, as
// the builder adds its own content there.
TEST(mm_content_builder_fonts, the_run_folder_holds_a_copy_of_every_committed_data_file)
{
    namespace fs = std::filesystem;
    const fs::path source = fs::path(MM_SOURCE_DIR) / "data";
    const fs::path copy = fs::path(MM_RUN_FOLDER) / "data";
    // A file that cannot be opened reads as an empty string, which is why the copy's existence is
    // checked before the bytes.
    auto bytes = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source)) {
        if (!entry.is_regular_file())
            continue;
        const fs::path copied = copy / fs::relative(entry.path(), source);
        ASSERT_TRUE(fs::is_regular_file(copied)) << copied;
        EXPECT_EQ(bytes(entry.path()), bytes(copied)) << copied;
    }
    // The loop above skips folders, so a root without committed files would go unnoticed without
    // this check.
    for (const char* root : {"system", "rom", "ram"})
        EXPECT_TRUE(fs::is_directory(copy / root)) << root;
}

} // namespace

// cb_bitmap_font: one bitmap font as the game's font reader takes it: a .fnt
// file in the XML form of the BMFont format and a single page image.
//
// The page is a 32-bit bottom-up BMP, white everywhere with the glyph
// coverage in alpha, so the textured material's "texture times vertex colour"
// draws the text in the vertex colour. The reader takes every glyph from the
// first page, so all glyphs share one page: its width is a power of two and
// its height a multiple of 64 (the first six mipmap levels stay exact).
//
// Each glyph's rectangle holds its bitmap inside a transparent border of
// GLYPH_BORDER pixels, so filtering at a quad's edge reads transparent texels;
// rectangles lie GLYPH_SPACING pixels apart. Offsets are from the pen at the
// top of the line to the rectangle's corner, y running down; `base` is the
// line's top to the baseline. Kerning pairs are kept for the alphabetic
// scripts (code points below KERNING_CODE_LIMIT), non-zero, in the signed
// byte the reader keeps.
//
// A plain record built by one thread: build(), pack(), then save().
#pragma once

#include "tools/content_builder/cb_font_face.h"

#include "engine/core/mm_byte_buffer.h"

#include <cstdint>
#include <string>
#include <vector>

class mm_file_system;
class mm_string;

struct cb_font_glyph {
    cb_glyph_image image;
    int x = 0; // rectangle corner on the page, from the top left
    int y = 0;
    int width = 0; // the rectangle: the bitmap and its border; 0 x 0 without ink
    int height = 0;
};

struct cb_kerning {
    uint32_t first;
    uint32_t second;
    int amount;
};

class cb_bitmap_font {
public:
    static constexpr int GLYPH_BORDER = 1;
    static constexpr int GLYPH_SPACING = 1;
    // The smallest largest texture that GL 2.1 drivers report.
    static constexpr int PAGE_SIZE_MAX = 2048;
    static constexpr int PAGE_HEIGHT_STEP = 64;
    static constexpr uint32_t KERNING_CODE_LIMIT = 0x3000;

    // Renders every code of the ascending list that the face maps (the others
    // are left out) and reads the kerning between them; false when the face
    // fails on a glyph it maps.
    bool build(cb_font_face& face, const std::vector<uint32_t>& codes, int pixel_size, bool bold, bool italic);
    // Places every glyph on the page and draws the page into page_file;
    // false (with a printed reason) when they do not fit PAGE_SIZE_MAX x
    // PAGE_SIZE_MAX.
    bool pack();
    // Writes the font file and its page (paths relative to the root); the
    // font file names the page by page_path. False (with a printed reason)
    // when either file cannot be written.
    bool save(mm_file_system& files, uint8_t root, const mm_string& font_path, const mm_string& page_path) const;

    const cb_font_glyph* find(uint32_t code) const;

    std::string face_name;
    int pixel_size = 0;
    bool bold = false;
    bool italic = false;
    int line_height = 0;
    int base = 0;
    int page_width = 0;
    int page_height = 0;
    std::vector<cb_font_glyph> glyphs; // ascending by code
    std::vector<cb_kerning> kernings;  // ascending by pair
    // The page as a BMP file, drawn once however many languages' names it
    // is saved under.
    mm_byte_buffer page_file;

private:
    bool draw_page();
};

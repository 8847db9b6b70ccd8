// mm_font: one bitmap font read from a BMFont file in its XML form: the
// metrics, the page image names, one record per glyph with its texture
// coordinates worked out, the glyph index by code point and the kerning
// table.
//
// Every glyph is drawn from the first page's texture; a glyph's own page
// number is not read. Texture coordinates follow the texture as uploaded: u
// runs right from the page's left edge, v up from its bottom edge, while the
// file's y runs down from the top. Kerning amounts are whole pixels kept as
// signed bytes, looked up by kerning_key(first, second).
//
// The font owns its page names, glyph records, index and kerning table; the
// material that draws it belongs to the font's owner (c_font_local keeps
// both). Lookups of duplicate ids or pairs find whichever record the binary
// search meets first. Main thread only.
#pragma once

#include "engine/core/mm_array.h"
#include "engine/core/mm_paged_array.h"
#include "engine/core/mm_sorted_array.h"
#include "engine/core/mm_string.h"

#include <cstdint>

class mm_file_system;
class mm_material;

class mm_font {
public:
    struct glyph {
        int16_t width;
        int16_t height;
        int16_t xoffset;
        int16_t yoffset;
        int16_t xadvance;
        float u_left;
        float u_right;
        float v_bottom;
        float v_top;
    };

    mm_font() = default;
    ~mm_font() = default;
    mm_font(const mm_font&) = delete;
    mm_font& operator=(const mm_font&) = delete;

    // Adds what the file holds to this font (earlier contents stay) and keeps
    // material for drawing. A file that cannot be read, is not XML or has no
    // "font" element prints one line and adds nothing: false.
    bool load(mm_file_system* file_system, mm_material* material, uint8_t root, const mm_string& file_name);

    // The glyph of code, or null.
    const glyph* find_glyph(uint32_t code) const;
    // The kerning of the pair in pixels, 0 when the font has none.
    int find_kerning(uint32_t first, uint32_t second) const;
    static uint32_t kerning_key(uint32_t first, uint32_t second)
    {
        return ((first & 0xFFFFu) << 16) ^ (second & 0xFFFFu);
    }

    // Pixels; 0 until a file gives them.
    int16_t line_height = 0;
    int16_t base = 0;
    int16_t scale_w = 0;
    int16_t scale_h = 0;
    mm_material* material = nullptr; // not owned
    mm_array<mm_string> pages; // page image file names, in file order
    mm_owning_paged_array<glyph> glyph_records; // in file order
    mm_sorted_array<uint32_t, glyph*> glyphs; // by code point
    mm_sorted_array<uint32_t, int> kernings; // by kerning_key
};

// Small bitmap fonts that the tests write and load: a monospace font whose
// glyphs are all 4 pixels wide, advance 4 pixels, stand 8 pixels high one
// pixel below the line's top, on a 64 x 64 page named "test_page.bmp", with
// a line height of 10 pixels. At scale 0.0625 a glyph advances 0.25 units.
//
// Used with an mm_unit_context (its working folder receives the files).
#pragma once

#include "engine/app/mm_context.h"
#include "engine/ui/mm_font.h"
#include "engine/gpu/mm_material.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct mm_test_kerning {
    uint32_t first;
    uint32_t second;
    int amount;
};

// The .fnt text: one glyph for each code of codes (placed left to right in
// rows of 8 cells of 8 pixels) and the kerning pairs given.
inline std::string mm_test_font_text(const std::vector<uint32_t>& codes,
                                     const std::vector<mm_test_kerning>& kernings = {})
{
    std::string text = "<?xml version=\"1.0\"?>\n<font>\n"
                       "  <common lineHeight=\"10\" base=\"8\" scaleW=\"64\" scaleH=\"64\" pages=\"1\"/>\n"
                       "  <pages><page id=\"0\" file=\"test_page.bmp\"/></pages>\n  <chars>\n";
    for (size_t i = 0; i < codes.size(); ++i) {
        text += "    <char id=\"" + std::to_string(codes[i]) + "\" x=\"" + std::to_string(i % 8 * 8) + "\" y=\"" +
                std::to_string(i / 8 % 8 * 8) +
                "\" width=\"4\" height=\"8\" xoffset=\"0\" yoffset=\"1\" xadvance=\"4\" page=\"0\"/>\n";
    }
    text += "  </chars>\n  <kernings>\n";
    for (const mm_test_kerning& k : kernings) {
        text += "    <kerning first=\"" + std::to_string(k.first) + "\" second=\"" + std::to_string(k.second) +
                "\" amount=\"" + std::to_string(k.amount) + "\"/>\n";
    }
    return text + "  </kernings>\n</font>\n";
}

// The codes of an ASCII text, in order.
inline std::vector<uint32_t> mm_test_codes(const std::string& ascii)
{
    return std::vector<uint32_t>(ascii.begin(), ascii.end());
}

// Letters, digits, space and the usual punctuation.
inline std::vector<uint32_t> mm_test_latin_codes()
{
    return mm_test_codes(" abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,!?'-:");
}

// A font written to data/rom/<name> and loaded from the content root.
struct mm_test_font {
    mm_material material;
    mm_font font;

    void load(mm_context& context, const std::string& name, const std::string& text)
    {
        mm_unit_context::write_content(name, text);
        ASSERT_TRUE(font.load(&context.file_system, &material, 1, name.c_str())) << name;
    }
};

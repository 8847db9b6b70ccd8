// cb_language_glyphs: which characters each language's fonts carry.
//
// Every language gets printable ASCII, Latin-1 and the common typographic
// punctuation (dashes, quotes, ellipsis, bullet, euro). On top of that:
//   - the Latin-script languages: Latin Extended-A;
//   - Russian: the basic Cyrillic block and the numero sign;
//   - Arabic: the Arabic block and the presentation forms B, since text is
//     laid out one code point at a time and arrives already shaped;
//   - Japanese, Korean, Simplified and Traditional Chinese: CJK punctuation,
//     full-width forms and the common characters of each region's standard
//     character set: kana and the JIS X 0208 level-1 kanji; compatibility
//     jamo and the KS X 1001 Hangul syllables; the GB 2312 level-1 hanzi; the
//     Big5 frequently-used hanzi. The standards' tables come from the C
//     library's character conversions (iconv), so no list is kept here.
//
// A face may lack some of these; the font then simply has no glyph for them.
#pragma once

#include <cstdint>
#include <vector>

enum cb_script : int {
    CB_SCRIPT_LATIN,
    CB_SCRIPT_CYRILLIC,
    CB_SCRIPT_ARABIC,
    CB_SCRIPT_JAPANESE,
    CB_SCRIPT_KOREAN,
    CB_SCRIPT_CHINESE_SIMPLIFIED,
    CB_SCRIPT_CHINESE_TRADITIONAL,
    CB_SCRIPT_COUNT,
};

// Ascending and without repeats. False (with a printed reason) when the C
// library cannot convert a standard's table.
bool cb_language_glyphs(cb_script script, std::vector<uint32_t>& out);

// Whether the script's faces are the CJK ones.
bool cb_script_is_cjk(cb_script script);

// cb_language_glyphs: which characters each language's fonts carry.
//
// Every language gets printable ASCII, Latin-1 and the common typographic
// punctuation (dashes, quotes, ellipsis, bullet, euro). On top of that:
//   - the Latin-script languages: Latin Extended-A;
//   - Russian: the basic Cyrillic block and the numero sign;
//   - Arabic: the Arabic block and the presentation forms B, since text is
//     laid out one code point at a time and arrives already shaped;
//   - Japanese: CJK punctuation, kana and the full-width forms;
//   - Korean: CJK punctuation, the compatibility jamo and the full-width
//     forms;
//   - Simplified and Traditional Chinese: CJK punctuation and the full-width
//     forms;
// and every character of the localisation tables of the script's languages
// (cb_table_glyphs). The ideographs and Hangul syllables come from the
// tables alone: a region's whole standard set would not fit one page of
// the largest size every GL 2.1 driver takes.
//
// A face may lack some of the blocks' characters; the font then simply has
// no glyph for them. The builder refuses a face that lacks a character of a
// table.
#pragma once

#include <cstdint>
#include <vector>

class mm_file_system;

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

// The script's blocks, ascending and without repeats.
void cb_language_glyphs(cb_script script, std::vector<uint32_t>& out);

// Appends every character that the language's table (script/loc_<code>.xml
// under the content root) shows, line feeds and carriage returns left out:
// ascending and without repeats once merged by the caller. False (with a
// printed reason) when the table is missing or empty.
bool cb_table_glyphs(mm_file_system& files, const char* language_code, std::vector<uint32_t>& out);

// Whether the script's faces are the CJK ones.
bool cb_script_is_cjk(cb_script script);

/*
 * Gathers the code points a language's font has to cover, from fixed ranges for its script and
 * from the text of its string table. cb_language_glyphs() replaces the list with a sorted one free
 * of repeats, while cb_table_glyphs() appends characters as they occur in the text. To combine
 * them, call the first before the second, then sort and remove repeats again if ascending codes
 * are needed.
 */
#include "tools/content_builder/cb_language_glyphs.h"

#include "game/records/c_local_table.h"
#include "engine/files/mm_file_system.h"
#include "engine/ui/mm_render_text.h"

#include <algorithm>
#include <cstdio>

// Characters of one script, or of every script (CB_SCRIPT_COUNT).
struct cb_code_range {
    cb_script script;
    uint32_t first;
    // Inclusive, so a single character has first equal to last.
    uint32_t last;
};

// Korean syllables and Chinese ideographs have no rows here, so the ranges alone do not yield
// them.
static const cb_code_range g_code_ranges[] = {
    {CB_SCRIPT_COUNT, 0x0020, 0x007E},
    {CB_SCRIPT_COUNT, 0x00A0, 0x00FF},
    {CB_SCRIPT_COUNT, 0x2013, 0x2014},
    {CB_SCRIPT_COUNT, 0x2018, 0x201A},
    {CB_SCRIPT_COUNT, 0x201C, 0x201E},
    {CB_SCRIPT_COUNT, 0x2022, 0x2022},
    {CB_SCRIPT_COUNT, 0x2026, 0x2026},
    {CB_SCRIPT_COUNT, 0x2039, 0x203A},
    {CB_SCRIPT_COUNT, 0x20AC, 0x20AC},
    {CB_SCRIPT_COUNT, 0x2122, 0x2122},
    {CB_SCRIPT_LATIN, 0x0100, 0x017F},
    {CB_SCRIPT_CYRILLIC, 0x0400, 0x045F},
    {CB_SCRIPT_CYRILLIC, 0x2116, 0x2116},
    {CB_SCRIPT_ARABIC, 0x0600, 0x06FF},
    {CB_SCRIPT_ARABIC, 0xFE70, 0xFEFF},
    {CB_SCRIPT_JAPANESE, 0x3000, 0x30FF},
    {CB_SCRIPT_JAPANESE, 0xFF01, 0xFF5E},
    {CB_SCRIPT_KOREAN, 0x3000, 0x303F},
    {CB_SCRIPT_KOREAN, 0x3131, 0x318E},
    {CB_SCRIPT_KOREAN, 0xFF01, 0xFF5E},
    {CB_SCRIPT_CHINESE_SIMPLIFIED, 0x3000, 0x303F},
    {CB_SCRIPT_CHINESE_SIMPLIFIED, 0xFF01, 0xFF5E},
    {CB_SCRIPT_CHINESE_TRADITIONAL, 0x3000, 0x303F},
    {CB_SCRIPT_CHINESE_TRADITIONAL, 0xFF01, 0xFF5E},
};

void cb_language_glyphs(cb_script script, std::vector<uint32_t>& out)
{
    out.clear();
    for (const cb_code_range& range : g_code_ranges)
        if (range.script == script || range.script == CB_SCRIPT_COUNT)
            for (uint32_t code = range.first; code <= range.last; ++code)
                out.push_back(code);
    // The rows are not in code order: 0x20AC comes before the Latin row at 0x0100. Removing
    // repeats allows rows for one script to overlap.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// The code point of the sequence at p, read as the text layout reads it.
static uint32_t cb_decode(const uint8_t* bytes, uint32_t length, uint32_t* p)
{
    const uint32_t count = mm_render_text::sequence_length(bytes[*p]);
    // Zero-filled, so a sequence cut off by the end of the text is completed with zero bits
    // instead of being read past the end. The position still moves by the full count and may pass
    // the length, which ends the caller's loop.
    uint8_t b[4] = {};
    for (uint32_t k = 0; k < count && *p + k < length; ++k)
        b[k] = bytes[*p + k];
    *p += count;
    if (count == 4)
        return uint32_t(b[0] & 0x07) << 18 | uint32_t(b[1] & 0x3F) << 12 | uint32_t(b[2] & 0x3F) << 6 |
               uint32_t(b[3] & 0x3F);
    if (count == 3)
        return uint32_t(b[0] & 0x0F) << 12 | uint32_t(b[1] & 0x3F) << 6 | uint32_t(b[2] & 0x3F);
    // The bytes C3 A9 give 3 << 6 | 0x29 = 0xE9.
    if (count == 2)
        return uint32_t(b[0] & 0x1F) << 6 | uint32_t(b[1] & 0x3F);
    return b[0];
}

bool cb_table_glyphs(mm_file_system& files, const char* language_code, std::vector<uint32_t>& out)
{
    mm_string file_name("script/loc_");
    file_name.append(language_code);
    file_name.append(".xml");
    c_local_table table;
    table.load_file(&files, file_name);
    // An empty table is the only sign of failure checked here, and out is then left as it was.
    if (table.texts.count() == 0) {
        printf("cb_language_glyphs: %s has no rows\n", file_name.data());
        return false;
    }
    for (auto* e = table.texts.first(); e; e = table.texts.next(e)) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(e->value.data());
        const uint32_t length = e->value.length();
        for (uint32_t p = 0; p < length;) {
            const uint32_t code = cb_decode(bytes, length, &p);
            // Line breaks are left out of the list, so no glyph is asked for them.
            if (code != '\n' && code != '\r')
                out.push_back(code);
        }
    }
    return true;
}

bool cb_script_is_cjk(cb_script script)
{
    return script == CB_SCRIPT_JAPANESE || script == CB_SCRIPT_KOREAN || script == CB_SCRIPT_CHINESE_SIMPLIFIED ||
           script == CB_SCRIPT_CHINESE_TRADITIONAL;
}

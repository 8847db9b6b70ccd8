#include "tools/content_builder/cb_language_glyphs.h"

#include <iconv.h>

#include <algorithm>
#include <cstdio>

// Characters of one script, or of every script (CB_SCRIPT_COUNT).
struct cb_code_range {
    cb_script script;
    uint32_t first;
    uint32_t last;
};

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

// The common characters of a region's double-byte standard: every code from
// first to last whose trail byte lies in one of the two trail ranges.
struct cb_legacy_block {
    cb_script script;
    const char* charset; // the C library's name for the encoding
    uint16_t first_code;
    uint16_t last_code;
    uint8_t trail_ranges[2][2];
};

static const cb_legacy_block g_legacy_blocks[] = {
    {CB_SCRIPT_JAPANESE, "EUC-JP", 0xB0A1, 0xCFD3, {{0xA1, 0xFE}, {0xA1, 0xFE}}},             // JIS level 1
    {CB_SCRIPT_KOREAN, "EUC-KR", 0xB0A1, 0xC8FE, {{0xA1, 0xFE}, {0xA1, 0xFE}}},               // KS Hangul
    {CB_SCRIPT_CHINESE_SIMPLIFIED, "EUC-CN", 0xB0A1, 0xD7F9, {{0xA1, 0xFE}, {0xA1, 0xFE}}},   // GB level 1
    {CB_SCRIPT_CHINESE_TRADITIONAL, "BIG5", 0xA440, 0xC67E, {{0x40, 0x7E}, {0xA1, 0xFE}}},    // frequently used
};

// Codes the standard leaves unassigned do not convert and are passed over.
static bool cb_append_legacy_block(const cb_legacy_block& block, std::vector<uint32_t>& out)
{
    iconv_t convert = iconv_open("UTF-32LE", block.charset);
    if (convert == iconv_t(-1)) {
        printf("cb_language_glyphs: the C library cannot convert from %s\n", block.charset);
        return false;
    }
    for (uint32_t code = block.first_code; code <= block.last_code; ++code) {
        uint8_t trail = uint8_t(code & 0xFF);
        bool in_trail_range = false;
        for (const auto& range : block.trail_ranges)
            in_trail_range = in_trail_range || (trail >= range[0] && trail <= range[1]);
        if (!in_trail_range)
            continue;
        char in_bytes[2] = {char(code >> 8), char(trail)};
        unsigned char out_bytes[8];
        char* in = in_bytes;
        char* to = reinterpret_cast<char*>(out_bytes);
        size_t in_left = sizeof in_bytes;
        size_t out_left = sizeof out_bytes;
        iconv(convert, nullptr, nullptr, nullptr, nullptr);
        if (iconv(convert, &in, &in_left, &to, &out_left) == size_t(-1) || out_left != sizeof out_bytes - 4)
            continue;
        out.push_back(uint32_t(out_bytes[0]) | uint32_t(out_bytes[1]) << 8 | uint32_t(out_bytes[2]) << 16 |
                      uint32_t(out_bytes[3]) << 24);
    }
    iconv_close(convert);
    return true;
}

bool cb_language_glyphs(cb_script script, std::vector<uint32_t>& out)
{
    out.clear();
    for (const cb_code_range& range : g_code_ranges)
        if (range.script == script || range.script == CB_SCRIPT_COUNT)
            for (uint32_t code = range.first; code <= range.last; ++code)
                out.push_back(code);
    for (const cb_legacy_block& block : g_legacy_blocks)
        if (block.script == script && !cb_append_legacy_block(block, out))
            return false;
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return true;
}

bool cb_script_is_cjk(cb_script script)
{
    for (const cb_legacy_block& block : g_legacy_blocks)
        if (block.script == script)
            return true;
    return false;
}

// mm_content_builder: makes the content that is generated rather than
// written: the localised bitmap fonts, the effect textures and the shell's
// files.
//
//   mm_content_builder <regular face> <bold face> <CJK face>
//   mm_content_builder textures
//   mm_content_builder shell <regular face> <bold face>
//
// The second form draws the renderer's effect textures (cb_textures.h); the
// third the language and menu screens' flags, panels, icons and portraits
// and the two fonts every language shares (cb_shell_content.h).
// Run from the run folder: the files go to the content folder (root 3,
// "data/rom/"), as fonts/<style>_<language code>.fnt with the page
// fonts/<style>_<language code>_0.bmp, for the four styles the game loads and
// the thirteen languages of the localisation table. Each font carries its
// script's blocks and every character of its script's tables, which it
// reads from the content folder (cb_language_glyphs.h). The regular and bold
// faces serve the alphabetic scripts; the CJK face serves Japanese, Korean
// and Chinese, with its bold and italic made from its outlines. Italic is
// always made by slanting. Exits with 0 when every file was written; a
// table character that a face lacks stops the build.
#include "tools/content_builder/cb_bitmap_font.h"
#include "tools/content_builder/cb_font_face.h"
#include "tools/content_builder/cb_language_glyphs.h"
#include "tools/content_builder/cb_shell_content.h"
#include "tools/content_builder/cb_textures.h"

#include "platform/system/mm_clock.h"
#include "engine/files/mm_file_system.h"
#include "engine/core/mm_string.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

struct cb_font_style {
    const char* base_name; // what the game asks for, before "_<code>.fnt"
    int pixel_size;
    bool bold;
    bool italic;
};

// Text is drawn at 0.0012 UI units per font pixel, the window's shorter side
// spanning 2 units: the 32-pixel fonts come out at about 14 screen pixels per
// em at 720 lines and 21 at 1080, drawn from a larger, mipmapped texture.
static const cb_font_style g_styles[] = {
    {"fonts/font", 32, false, false},
    {"fonts/bold", 32, true, false},
    {"fonts/italic", 32, false, true},
    {"fonts/title", 44, true, false},
};

struct cb_language {
    const char* code; // as the localisation table names it, in its order
    cb_script script;
};

static const cb_language g_languages[] = {
    {"ar", CB_SCRIPT_ARABIC},
    {"br", CB_SCRIPT_LATIN},
    {"en", CB_SCRIPT_LATIN},
    {"fr", CB_SCRIPT_LATIN},
    {"de", CB_SCRIPT_LATIN},
    {"it", CB_SCRIPT_LATIN},
    {"ja", CB_SCRIPT_JAPANESE},
    {"kr", CB_SCRIPT_KOREAN},
    {"ru", CB_SCRIPT_CYRILLIC},
    {"cn", CB_SCRIPT_CHINESE_SIMPLIFIED},
    {"tw", CB_SCRIPT_CHINESE_TRADITIONAL},
    {"es", CB_SCRIPT_LATIN},
    {"tr", CB_SCRIPT_LATIN},
};
static_assert(sizeof(g_languages) / sizeof(g_languages[0]) == 13, "one entry per language of the localisation table");

struct cb_face_files {
    const char* regular;
    const char* bold;
    const char* cjk;
};

static cb_face_style cb_face_for(const cb_face_files& files, const cb_font_style& style, cb_script script)
{
    if (cb_script_is_cjk(script))
        return {files.cjk, 0, style.pixel_size, style.bold, style.italic};
    return {style.bold ? files.bold : files.regular, 0, style.pixel_size, false, style.italic};
}

// Languages of one script share the same glyphs, so each style and script is
// rendered once and written under every language's name.
static bool cb_build_fonts(mm_file_system& files, const cb_face_files& faces, uint32_t* font_count)
{
    for (const cb_font_style& style : g_styles) {
        for (int script = 0; script < CB_SCRIPT_COUNT; ++script) {
            bool used = false;
            for (const cb_language& language : g_languages)
                used = used || language.script == script;
            if (!used)
                continue;

            std::vector<uint32_t> codes;
            cb_language_glyphs(cb_script(script), codes);
            std::vector<uint32_t> table_codes;
            for (const cb_language& language : g_languages)
                if (language.script == script && !cb_table_glyphs(files, language.code, table_codes))
                    return false;
            codes.insert(codes.end(), table_codes.begin(), table_codes.end());
            std::sort(codes.begin(), codes.end());
            codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
            cb_font_face face;
            cb_bitmap_font font;
            if (!face.open(cb_face_for(faces, style, cb_script(script))) ||
                !font.build(face, codes, style.pixel_size, style.bold, style.italic) || !font.pack())
                return false;
            if (!font.find('X')) {
                // The text layout draws 'X' for every character a font lacks.
                printf("mm_content_builder: %s has no 'X'\n", font.face_name.c_str());
                return false;
            }
            for (uint32_t code : table_codes)
                if (!font.find(code)) {
                    printf("mm_content_builder: %s lacks U+%04X of a text table\n", font.face_name.c_str(), code);
                    return false;
                }

            for (const cb_language& language : g_languages) {
                if (language.script != script)
                    continue;
                mm_string name(style.base_name);
                name.append("_");
                name.append(language.code);
                mm_string font_path = name;
                font_path.append(".fnt");
                name.append("_0.bmp");
                if (!font.save(files, mm_file_system::ROOT_CONTENT_FOLDER, font_path, name))
                    return false;
                ++*font_count;
            }
        }
    }
    return true;
}

int main(int argc, char** argv)
{
    const bool textures = argc == 2 && strcmp(argv[1], "textures") == 0;
    const bool shell = argc == 4 && strcmp(argv[1], "shell") == 0;
    if (argc != 4 && !textures) {
        printf("usage: mm_content_builder <regular face> <bold face> <CJK face>\n"
               "       mm_content_builder textures\n"
               "       mm_content_builder shell <regular face> <bold face>\n");
        return 2;
    }
    uint32_t start_ms = mm_clock_ms();
    mm_file_system files;
    // Its start-up line about the missing content archive has no line break.
    if (!files.archive)
        printf("\n");
    if (textures) {
        uint32_t texture_count = 0;
        if (!cb_build_textures(files, &texture_count)) {
            printf("mm_content_builder: the textures were not all built\n");
            return 1;
        }
        printf("mm_content_builder: %u textures in %u ms\n", texture_count, mm_clock_ms() - start_ms);
        return 0;
    }
    if (shell) {
        uint32_t file_count = 0;
        if (!cb_build_shell_content(files, argv[2], argv[3], &file_count)) {
            printf("mm_content_builder: the shell's files were not all built\n");
            return 1;
        }
        printf("mm_content_builder: %u shell files in %u ms\n", file_count, mm_clock_ms() - start_ms);
        return 0;
    }
    cb_face_files faces = {argv[1], argv[2], argv[3]};
    uint32_t font_count = 0;
    if (!cb_build_fonts(files, faces, &font_count)) {
        printf("mm_content_builder: the fonts were not all built\n");
        return 1;
    }
    printf("mm_content_builder: %u fonts in %u ms\n", font_count, mm_clock_ms() - start_ms);
    return 0;
}

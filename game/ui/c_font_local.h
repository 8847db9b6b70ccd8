// c_font_local: one of the game's localised bitmap fonts: the font file of
// the chosen language ("<base name>_<language code>.fnt" on the content
// root), its page texture and the textured material that draws it.
//
// The menu and game states keep four (regular, bold, italic and title) as
// members and load them once; text elements borrow the font member. The
// material is destroyed before the font. The page texture belongs to the
// context's texture cache; a font without a page draws with no texture. Main
// thread only.
#pragma once

#include "engine/ui/mm_font.h"
#include "engine/gpu/mm_material_basic_color_texture.h"
#include "engine/core/mm_string.h"

#include <cstdint>

class mm_context;
class mm_shader_program_color_texture;

class c_font_local final {
public:
    c_font_local() = default;
    ~c_font_local() = default;
    c_font_local(const c_font_local&) = delete;
    c_font_local& operator=(const c_font_local&) = delete;

    // language is an index of the localisation table's language list; one
    // outside it gives an empty code ("fonts/font_.fnt"). False, with a
    // printed line, when the file gives no font.
    virtual bool load(mm_context* context, mm_shader_program_color_texture* program, const mm_string& base_name,
                      uint32_t language);

    mm_font font;
    mm_material_basic_color_texture material;
};

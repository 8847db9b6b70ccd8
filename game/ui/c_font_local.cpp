/*
 * Builds the font's file name from a base name and a language code, loads it from the content root
 * and fills in the material that draws it.
 */
#include "game/ui/c_font_local.h"

#include "game/records/c_local_table.h"
#include "engine/app/mm_context.h"
#include "engine/files/mm_file_system.h"
#include "engine/gpu/mm_shader_program_color_texture.h"

#include <cstdio>

bool c_font_local::load(mm_context* context, mm_shader_program_color_texture* program, const mm_string& base_name,
                        uint32_t language)
{
    const mm_string code = c_local_table::get_language_code(language);
    char file_name[256];
    snprintf(file_name, sizeof file_name, "%s_%s.fnt", base_name.data(), code.data());
    // The font gets the material's address while the material is still unfilled, because the
    // page's name is known only after this load.
    const bool loaded = font.load(&context->file_system, &material, mm_file_system::ROOT_CONTENT, file_name);

    mm_texture* texture = nullptr;
    if (font.pages.count() > 0)
        texture = context->get_texture(mm_file_system::ROOT_CONTENT, font.pages[0]);
    material.program = program;
    material.program_color_texture = program;
    material.texture = texture;
    return loaded;
}

/*
 * Opens an outline font through FreeType and turns single characters into 8-bit coverage images
 * with whole-pixel metrics. open() must succeed before render() or kerning() is called; it fixes
 * the size, the slant and the emboldening strength that later renders use. FreeType works in 26.6
 * fixed point, and values are rounded to pixels only as they leave the class.
 */
#include "tools/content_builder/cb_font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdio>
#include <cstring>

// tan(12 degrees) in 16.16: the slant of the made italic.
static const FT_Fixed CB_OBLIQUE_SHEAR = 0x0366A;

// 26.6 to whole pixels, rounded to nearest.
static int cb_round_26_6(FT_Pos value)
{
    // Integer division cuts toward zero, so half a pixel (32) is added away from zero first: 100
    // gives 2 and -100 gives -2.
    return int((value + (value >= 0 ? 32 : -32)) / 64);
}

cb_font_face::~cb_font_face()
{
    // The face goes before the library, because closing the library also frees its faces.
    if (m_face)
        FT_Done_Face(m_face);
    if (m_library)
        FT_Done_FreeType(m_library);
}

bool cb_font_face::open(const cb_face_style& style)
{
    // Copies the pointer to the file name, not its text, so the string must outlive this object:
    // render() prints it in its messages.
    m_style = style;
    if (FT_Init_FreeType(&m_library) != 0) {
        printf("cb_font_face: cannot start FreeType\n");
        // A handle is null after its own call fails, so the destructor skips it.
        m_library = nullptr;
        return false;
    }
    if (FT_New_Face(m_library, style.file, style.index, &m_face) != 0) {
        printf("cb_font_face: cannot open face %d of %s\n", style.index, style.file);
        m_face = nullptr;
        return false;
    }
    if (!FT_IS_SCALABLE(m_face) || FT_Set_Pixel_Sizes(m_face, 0, FT_UInt(style.pixel_size)) != 0) {
        printf("cb_font_face: %s has no outlines at %d pixels\n", style.file, style.pixel_size);
        return false;
    }
    if (style.oblique) {
        // Moves each point right by about 0.21 of its height: 100 units above the baseline gives
        // 21, while points on the baseline stay put. FreeType applies it as each glyph is loaded.
        FT_Matrix shear = {0x10000, CB_OBLIQUE_SHEAR, 0, 0x10000};
        FT_Set_Transform(m_face, &shear, nullptr);
    }
    const FT_Size_Metrics& metrics = m_face->size->metrics;
    // The product is the em size in 26.6 pixels. At 48 pixels that is 3072, and a 24th is 128, or
    // 2 pixels. Zero tells render() to leave the outline alone.
    m_embolden_strength = style.embolden ? FT_MulFix(m_face->units_per_EM, metrics.y_scale) / 24 : 0;
    // Ascender and height are whole pixels already for a scaled outline face.
    m_base = cb_round_26_6(metrics.ascender);
    m_line_height = cb_round_26_6(metrics.height);
    return true;
}

const char* cb_font_face::family_name() const
{
    return m_face && m_face->family_name ? m_face->family_name : "";
}

bool cb_font_face::has_glyph(uint32_t code) const
{
    return m_face && FT_Get_Char_Index(m_face, code) != 0;
}

bool cb_font_face::render(uint32_t code, cb_glyph_image& out)
{
    FT_UInt index = FT_Get_Char_Index(m_face, code);
    // Embedded bitmaps would bypass the made styles; light hinting keeps the
    // shapes close to the outline, which the texture is scaled from anyway.
    if (FT_Load_Glyph(m_face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) {
        printf("cb_font_face: cannot load glyph %u of %s\n", code, m_style.file);
        return false;
    }
    FT_GlyphSlot slot = m_face->glyph;
    FT_Pos advance = slot->advance.x;
    // Must happen between loading and rendering, while the slot still holds an outline.
    // Emboldening changes only the outline, so the advance is widened separately.
    if (m_embolden_strength && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline_Embolden(&slot->outline, m_embolden_strength);
        advance += m_embolden_strength;
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
        printf("cb_font_face: cannot render glyph %u of %s\n", code, m_style.file);
        return false;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    // The copy below relies on one byte per pixel and rows running from the top down, which a
    // negative pitch would reverse.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.pitch < 0) {
        printf("cb_font_face: glyph %u of %s did not render as grey rows\n", code, m_style.file);
        return false;
    }
    out.code = code;
    out.width = int(bitmap.width);
    out.height = int(bitmap.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.advance = cb_round_26_6(advance);
    // The face reuses its slot for the next glyph, so the pixels are copied out. Going row by row
    // drops any padding where the pitch exceeds the width.
    out.coverage.resize(size_t(out.width) * size_t(out.height));
    for (int row = 0; row < out.height; ++row)
        memcpy(out.coverage.data() + size_t(row) * size_t(out.width),
               bitmap.buffer + size_t(row) * size_t(bitmap.pitch), size_t(out.width));
    return true;
}

bool cb_font_face::has_kerning() const
{
    return m_face && FT_HAS_KERNING(m_face);
}

int cb_font_face::kerning(uint32_t left, uint32_t right) const
{
    FT_Vector delta = {0, 0};
    if (FT_Get_Kerning(m_face, FT_Get_Char_Index(m_face, left), FT_Get_Char_Index(m_face, right), FT_KERNING_UNFITTED,
                       &delta) != 0)
        return 0;
    // Small adjustments vanish in the rounding: 26, about 0.4 of a pixel, becomes 0 and looks like
    // no pair.
    return cb_round_26_6(delta.x);
}

// cb_font_face: one outline face opened through FreeType at a pixel size, with
// the two styles a face may lack made from its outlines: emboldening (the
// outline grown by a 24th of the size, the advance widened to match) and a
// 12-degree oblique slant.
//
// Metrics are whole pixels with y running down from the top of a line, as
// the bitmap font file stores them: `base` is the distance from the line's
// top to the baseline, a glyph's `top` the distance from the baseline up to
// its first bitmap row. Kerning is the face's pair table ("kern"), rounded to
// whole pixels.
//
// The face owns its FreeType library; one thread at a time per face. open()
// prints the reason when the face cannot be used.
#pragma once

#include <cstdint>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

struct cb_face_style {
    const char* file;     // outline file (TrueType or a collection)
    int index;            // face within a collection
    int pixel_size;       // em size in pixels
    bool embolden;        // grow the outlines: a bold cut the face does not have
    bool oblique;         // slant the outlines: an italic cut the face does not have
};

// One rendered glyph: 8-bit coverage rows, top row first, no padding.
struct cb_glyph_image {
    uint32_t code = 0;
    int width = 0;
    int height = 0;
    int left = 0;    // pen to the first column, pixels
    int top = 0;     // baseline up to the first row, pixels
    int advance = 0; // pen movement, whole pixels
    std::vector<uint8_t> coverage; // width x height
};

class cb_font_face {
public:
    cb_font_face() = default;
    ~cb_font_face();
    cb_font_face(const cb_font_face&) = delete;
    cb_font_face& operator=(const cb_font_face&) = delete;

    // False (with a printed reason) when the file cannot be opened as an
    // outline face at that size.
    bool open(const cb_face_style& style);

    const char* family_name() const;
    int line_height() const { return m_line_height; }
    int base() const { return m_base; }

    bool has_glyph(uint32_t code) const;
    // False (with a printed reason) when the face fails to load or render a
    // glyph it maps; a code it does not map is the caller's to check first.
    bool render(uint32_t code, cb_glyph_image& out);
    // Pixels to add to the pen between left and right; 0 without a pair.
    int kerning(uint32_t left, uint32_t right) const;
    bool has_kerning() const;

private:
    FT_LibraryRec_* m_library = nullptr;
    FT_FaceRec_* m_face = nullptr;
    cb_face_style m_style = {};
    long m_embolden_strength = 0; // 26.6 pixels
    int m_line_height = 0;
    int m_base = 0;
};

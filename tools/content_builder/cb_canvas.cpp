/*
 * Keeps a picture as packed 32-bit pixels, mixes colours into it and writes it out as a bitmap.
 * letter() sends each pixel through blend(), so clipping and mixing happen in one place.
 */
#include "tools/content_builder/cb_canvas.h"

#include "tools/content_writers/cb_bmp_writer.h"
#include "tools/content_builder/cb_font_face.h"

#include "engine/core/mm_byte_buffer.h"
#include "engine/core/mm_string.h"

cb_canvas::cb_canvas(int width, int height, uint32_t colour)
    : width(width), height(height), pixels(size_t(width) * size_t(height), colour)
{
}

void cb_canvas::blend(int x, int y, uint32_t colour, int coverage)
{
    // Clipping here lets shapes and letters hang over the picture's edge.
    if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0)
        return;
    uint32_t& to = pixels[size_t(y) * size_t(width) + size_t(x)];
    // Source over: the colour's own alpha scaled by the coverage.
    const uint32_t source_alpha = (colour >> 24) * uint32_t(coverage > 255 ? 255 : coverage) / 255u;
    const uint32_t keep = 255u - source_alpha;
    uint32_t mixed = 0;
    // Adding 127 before the division rounds to nearest. White at source alpha 128 over black gives
    // (255 * 128 + 127) / 255 = 128.
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t s = (colour >> shift) & 0xffu;
        const uint32_t d = (to >> shift) & 0xffu;
        mixed |= ((s * source_alpha + d * keep + 127u) / 255u) << shift;
    }
    const uint32_t da = to >> 24;
    // An opaque pixel stays opaque: with source alpha 128 the sum is 128 + 127 = 255.
    const uint32_t alpha = source_alpha + (da * keep + 127u) / 255u;
    to = mixed | alpha << 24;
}

void cb_canvas::letter(const cb_glyph_image& glyph, int pen_x, int baseline_y, uint32_t colour)
{
    // With the baseline at 20 and a glyph top of 15, the first row lands on y 5.
    const int left = pen_x + glyph.left;
    const int top = baseline_y - glyph.top;
    for (int row = 0; row < glyph.height; ++row)
        for (int column = 0; column < glyph.width; ++column)
            blend(left + column, top + row, colour, glyph.coverage[size_t(row) * size_t(glyph.width) + size_t(column)]);
}

// Does no range check, so x and y must lie inside the picture.
uint32_t cb_canvas::pixel(int x, int y) const
{
    return pixels[size_t(y) * size_t(width) + size_t(x)];
}

bool cb_canvas::write(mm_file_system& files, uint8_t root, const mm_string& path) const
{
    mm_byte_buffer rgba;
    rgba.allocate(uint32_t(pixels.size()) * 4u);
    unsigned char* to = rgba.data();
    // Rows go out last to first because the bitmap is stored bottom-up.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x, to += 4) {
            const uint32_t p = pixel(x, y);
            to[0] = uint8_t(p);
            to[1] = uint8_t(p >> 8);
            to[2] = uint8_t(p >> 16);
            to[3] = uint8_t(p >> 24);
        }
    }
    return cb_bmp_write(files, root, path, width, height, 32, rgba);
}

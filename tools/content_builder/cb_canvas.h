// cb_canvas: an RGBA picture drawn from code for the builder's textures:
// shapes filled with a colour at 4 x 4 samples per pixel (so their edges are
// smooth), glyphs blended in from a face, and the result written as a 32-bit
// BMP through the shared BMP writer.
//
// Pixel (0, 0) is the top left; a shape's inside test takes the sample's
// position in pixels from there, x right and y down. Colours are packed
// 0xAABBGGRR (red in the lowest byte); painting blends over what is there.
// A plain value; one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class mm_file_system;
class mm_string;
struct cb_glyph_image;

class cb_canvas {
public:
    static const int SAMPLES = 4; // per side of a pixel

    cb_canvas(int width, int height, uint32_t colour);

    // Blends colour over every pixel by the share of its samples inside.
    template <typename Inside>
    void paint(Inside inside, uint32_t colour)
    {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                int hits = 0;
                for (int sy = 0; sy < SAMPLES; ++sy)
                    for (int sx = 0; sx < SAMPLES; ++sx)
                        hits += inside(float(x) + (float(sx) + 0.5f) / SAMPLES, float(y) + (float(sy) + 0.5f) / SAMPLES)
                                    ? 1
                                    : 0;
                if (hits)
                    blend(x, y, colour, hits * 255 / (SAMPLES * SAMPLES));
            }
        }
    }
    // Blends one rendered glyph in colour with its pen at pen_x on the
    // baseline baseline_y.
    void letter(const cb_glyph_image& glyph, int pen_x, int baseline_y, uint32_t colour);
    // colour over pixel (x, y) at coverage 0..255; outside the picture nothing.
    void blend(int x, int y, uint32_t colour, int coverage);

    uint32_t pixel(int x, int y) const;
    // Writes path below root as a bottom-up 32-bit BMP; false, with a printed
    // line, when it cannot.
    bool write(mm_file_system& files, uint8_t root, const mm_string& path) const;

    int width;
    int height;
    std::vector<uint32_t> pixels; // top row first
};

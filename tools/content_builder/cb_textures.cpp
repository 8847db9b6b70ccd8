#include "tools/content_builder/cb_textures.h"

#include "tools/content_writers/cb_bmp_writer.h"

#include "engine/core/mm_byte_buffer.h"
#include "engine/files/mm_file_system.h"
#include "engine/core/mm_string.h"

#include <algorithm>
#include <cmath>

namespace {

struct cb_colour {
    float r, g, b, a; // 0..1
};

// The colour of the texel at (x, y), counted from the top left, with the
// image's size.
typedef cb_colour (*cb_painter)(int x, int y, int width, int height);

struct cb_texture {
    const char* path;
    int width;
    int height;
    cb_painter paint;
};

float clamp01(float v)
{
    return std::min(1.0f, std::max(0.0f, v));
}

// Distance from the centre of a size x size square in units of half its side.
float radial(int x, int y, int size)
{
    const float half = float(size) * 0.5f;
    const float dx = (float(x) + 0.5f - half) / half;
    const float dy = (float(y) + 0.5f - half) / half;
    return std::sqrt(dx * dx + dy * dy);
}

// v runs from the far end (top) to the light (bottom); the beam is brightest
// along its middle near the light.
cb_colour paint_torchlight(int x, int y, int width, int height)
{
    const float across = std::fabs((float(x) + 0.5f) / float(width) * 2.0f - 1.0f);
    const float along = (float(y) + 0.5f) / float(height);
    const float level = clamp01(1.0f - across) * clamp01(1.0f - across) * along;
    return {level, level * 0.9f, level * 0.7f, 1.0f};
}

// Thin streaks of varying length in a few columns.
cb_colour paint_rain(int x, int y, int, int height)
{
    const int column = x % 8;
    if (column != 3)
        return {1.0f, 1.0f, 1.0f, 0.0f};
    const int offset = (x * 37) % height;
    const int run = (y + offset) % height;
    const float level = run < height / 3 ? 0.6f * (1.0f - float(run) / float(height / 3)) : 0.0f;
    return {0.8f, 0.85f, 0.9f, level};
}

// A gold disc with a lighter rim and a four-pointed glint.
cb_colour paint_coin(int x, int y, int width, int)
{
    const float r = radial(x, y, width);
    const float half = float(width) * 0.5f;
    const float dx = std::fabs(float(x) + 0.5f - half) / half;
    const float dy = std::fabs(float(y) + 0.5f - half) / half;
    const float glint = clamp01(1.0f - 12.0f * std::min(dx, dy)) * clamp01(1.0f - r);
    if (r > 0.7f)
        return {1.0f, 0.95f, 0.7f, glint};
    const float rim = r > 0.55f ? 0.25f : 0.0f;
    return {clamp01(0.9f + rim + glint), clamp01(0.7f + rim + glint), clamp01(0.2f + rim + glint), 1.0f};
}

// Cell n (row by row from the top left) holds a ring of radius growing with n,
// fading as it spreads.
cb_colour paint_splash(int x, int y, int width, int)
{
    const int cell_size = width / 4;
    const int n = (y / cell_size) * 4 + x / cell_size;
    const float r = radial(x % cell_size, y % cell_size, cell_size);
    const float ring = 0.15f + 0.8f * float(n) / 15.0f;
    const float level = clamp01(1.0f - std::fabs(r - ring) * 8.0f) * (1.0f - float(n) / 16.0f);
    return {0.85f, 0.9f, 1.0f, level};
}

// An irregular oval, opaque in the middle and soft at its edge.
cb_colour paint_puddle(int x, int y, int width, int height)
{
    const float u = (float(x) + 0.5f) / float(width) * 2.0f - 1.0f;
    const float v = (float(y) + 0.5f) / float(height) * 2.0f - 1.0f;
    const float wobble = 0.1f * std::sin(5.0f * std::atan2(v, u));
    const float r = std::sqrt(u * u + v * v * 2.0f) - wobble;
    const float level = clamp01((0.9f - r) * 5.0f);
    return {level, level, level, level};
}

const cb_texture g_textures[] = {
    {"textures/additive/torchlight_d.bmp", 64, 64, paint_torchlight},
    {"textures/particles/rain.bmp", 64, 64, paint_rain},
    {"textures/particles/coins.bmp", 64, 64, paint_coin},
    {"textures/particles/splash.bmp", 128, 128, paint_splash},
    {"textures/puddles/puddle_r.bmp", 64, 64, paint_puddle},
};

uint8_t to_byte(float v)
{
    return uint8_t(std::lround(clamp01(v) * 255.0f));
}

} // namespace

bool cb_build_textures(mm_file_system& files, uint32_t* texture_count)
{
    for (const cb_texture& texture : g_textures) {
        mm_byte_buffer pixels;
        pixels.allocate(uint32_t(texture.width) * uint32_t(texture.height) * 4);
        for (int y = 0; y < texture.height; ++y) {
            // Bottom row first.
            uint8_t* row = pixels.data() + size_t(texture.height - 1 - y) * size_t(texture.width) * 4;
            for (int x = 0; x < texture.width; ++x) {
                const cb_colour c = texture.paint(x, y, texture.width, texture.height);
                uint8_t* texel = row + size_t(x) * 4;
                texel[0] = to_byte(c.r);
                texel[1] = to_byte(c.g);
                texel[2] = to_byte(c.b);
                texel[3] = to_byte(c.a);
            }
        }
        if (!cb_bmp_write(files, mm_file_system::ROOT_CONTENT_FOLDER, mm_string(texture.path), texture.width,
                          texture.height, 32, pixels))
            return false;
        ++*texture_count;
    }
    return true;
}

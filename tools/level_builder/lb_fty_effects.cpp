/*
 * Draws the factory level's effect textures from formulas and writes them as 32-bit pictures under
 * the content root, and defines the paths of three machine sounds. The public builder calls one
 * function per kind of picture; each supplies a colour for a pixel position, and one shared
 * template turns those colours into bytes and writes the file. The first failed write prints its
 * path and ends the build with false.
 */
#include "tools/level_builder/lb_fty_effects.h"

#include "tools/level_builder/lb_synth.h"

#include "tools/content_writers/cb_bmp_writer.h"
#include "engine/core/mm_byte_buffer.h"
#include "engine/core/mm_string.h"
#include "engine/files/mm_file_system.h"

#include <cmath>
#include <cstdio>

// A namespace-scope const is private to its source file by default. The extern declarations in the
// included header are what let other sources link to these three, so that include must stay.
const char* const LB_FTY_CART_LOOP = "audio/misc/jh_05_cart_lp.wav";
const char* const LB_FTY_CART_HITS_LAVA = "audio/misc/jh_05_carthitslava.wav";
const char* const LB_FTY_CHALICE = "audio/misc/jh_05_chalice.wav";

namespace {

const int32_t LAMP_SIZE = 32;
const int32_t SCREEN_WIDTH = 128;
const int32_t SCREEN_HEIGHT = 64;
const int32_t FIRE_CELL = 32;
const int32_t FIRE_COLUMNS = 8; // the flipbook's 8 x 8 atlas
const int PIPE_COUNT = 4;
const int PIPE_FRAMES = 3;

struct rgba {
    float r, g, b, a;
};

uint8_t byte_of(float value)
{
    // Clamping comes before scaling, so callers may pass sums outside 0 to 1: 1.01 gives 255 and
    // -0.2 gives 0.
    return uint8_t(lrintf(fminf(fmaxf(value, 0.0f), 1.0f) * 255.0f));
}

// Pixels at (x, y), y from the bottom row up, as 32-bit BMP rows.
template <typename pixel_fn>
bool write_picture(mm_file_system& files, const char* path, int32_t width, int32_t height, pixel_fn pixel)
{
    const uint32_t row_size = cb_bmp_row_size(width, 32);
    mm_byte_buffer pixels;
    pixels.allocate(row_size * uint32_t(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const rgba c = pixel(x, y);
            unsigned char* p = pixels.data() + uint32_t(y) * row_size + uint32_t(x) * 4u;
            p[0] = byte_of(c.r);
            p[1] = byte_of(c.g);
            p[2] = byte_of(c.b);
            p[3] = byte_of(c.a);
        }
    if (cb_bmp_write(files, mm_file_system::ROOT_CONTENT_FOLDER, mm_string(path), width, height, 32, pixels))
        return true;
    printf("mm_level_builder: unable to write %s\n", path);
    return false;
}

// A round glowing lamp, bright at its centre.
bool write_lamp(mm_file_system& files, const char* path, rgba tint)
{
    return write_picture(files, path, LAMP_SIZE, LAMP_SIZE, [tint](int32_t x, int32_t y) {
        const float du = (float(x) + 0.5f) / float(LAMP_SIZE) - 0.5f;
        const float dv = (float(y) + 0.5f) / float(LAMP_SIZE) - 0.5f;
        // Opacity falls linearly from the centre to zero at half the picture's width; the clamp
        // keeps the corners, which lie farther out, from going negative.
        const float a = fmaxf(0.0f, 1.0f - 2.0f * sqrtf(du * du + dv * dv));
        // Squaring keeps the whitening near the middle: halfway out a is 0.5 and only 0.25 is
        // added to the tint.
        const float core = a * a;
        return rgba{tint.r + core, tint.g + core, tint.b + core, a};
    });
}

// One pipe's lights on the control screen: a row of lamps along the pipe's
// band; while water runs, every third lamp is lit, moving one lamp a frame;
// a dry pipe shows its lamps red.
bool write_pipe_lights(mm_file_system& files, int pipe, int frame)
{
    char path[96];
    if (frame < 0)
        snprintf(path, sizeof(path), "textures/particles/pipelights%d_off.bmp", pipe + 1);
    else
        snprintf(path, sizeof(path), "textures/particles/pipelights%d_on%d.bmp", pipe + 1, frame + 1);
    const int32_t band = SCREEN_HEIGHT / PIPE_COUNT;
    const int32_t lamp = 8;
    return write_picture(files, path, SCREEN_WIDTH, SCREEN_HEIGHT, [=](int32_t x, int32_t y) {
        // Rows count from the bottom but pipes from the top: with bands of 16, y 48 to 63 gives
        // row 0, the first pipe.
        const int32_t row = PIPE_COUNT - 1 - y / band;
        if (row != pipe)
            return rgba{0.0f, 0.0f, 0.0f, 0.0f};
        const int32_t in_band = y % band;
        // Keeps rows 6 to 10 of a 16-row band and blanks the first column of every 8, leaving
        // lamps 7 wide and 5 high.
        if (in_band < band / 2 - 2 || in_band > band / 2 + 2 || x % lamp == 0)
            return rgba{0.0f, 0.0f, 0.0f, 0.0f};
        if (frame < 0)
            return rgba{0.9f, 0.1f, 0.05f, 1.0f};
        // Frame 0 lights lamps 0, 3, 6 and so on, frame 1 lamps 1, 4, 7.
        const bool lit = (x / lamp) % PIPE_FRAMES == frame;
        return lit ? rgba{0.3f, 0.7f, 1.0f, 1.0f} : rgba{0.05f, 0.15f, 0.3f, 0.6f};
    });
}

// The fire atlas: 64 cells of a flame whose tongues rise and sway, one cell
// after another, so that the cycle loops.
rgba fire_pixel(int32_t x, int32_t y)
{
    // Cells run left to right from the top row down: pixel (0, 255) is in cell 0 and (255, 0) in
    // cell 63.
    const int32_t cell = (FIRE_COLUMNS - 1 - y / FIRE_CELL) * FIRE_COLUMNS + x / FIRE_CELL;
    // One full turn over 64 cells. The sines below multiply it by whole numbers, so the shape
    // after cell 63 meets cell 0 again; a fractional factor would make the loop jump.
    const float phase = float(cell) / float(FIRE_COLUMNS * FIRE_COLUMNS) * 6.2831853f;
    const float u = (float(x % FIRE_CELL) + 0.5f) / float(FIRE_CELL) - 0.5f;
    const float v = (float(y % FIRE_CELL) + 0.5f) / float(FIRE_CELL);
    // Scaling by v pins the flame's base and lets its tip swing furthest.
    const float sway = 0.08f * sinf(phase * 2.0f + v * 6.0f) * v;
    const float width = 0.45f * (1.0f - v) * (0.85f + 0.15f * sinf(phase * 3.0f + v * 9.0f));
    // 1 on the flame's swaying axis, 0 at its side and negative beyond, where the alpha clamp
    // makes the pixel transparent.
    const float edge = width > 0.0f ? 1.0f - fabsf(u - sway) / width : 0.0f;
    const float a = fmaxf(0.0f, fminf(1.0f, edge * 1.5f)) * (0.9f + 0.1f * lb_random_signed());
    return {1.0f, 0.35f + 0.6f * edge * (1.0f - v), 0.1f * edge, a};
}

} // namespace

bool lb_build_fty_effect_textures(mm_file_system& files, uint32_t* count)
{
    if (!write_lamp(files, "textures/particles/light_green.bmp", {0.1f, 0.9f, 0.2f, 1.0f}) ||
        !write_lamp(files, "textures/particles/light_red.bmp", {0.95f, 0.1f, 0.05f, 1.0f}))
        return false;
    *count += 2;
    for (int pipe = 0; pipe < PIPE_COUNT; ++pipe)
        for (int frame = -1; frame < PIPE_FRAMES; ++frame) {
            if (!write_pipe_lights(files, pipe, frame))
                return false;
            ++*count;
        }
    const int32_t atlas = FIRE_CELL * FIRE_COLUMNS;
    if (!write_picture(files, "textures/particles/fire_d.bmp", atlas, atlas, fire_pixel))
        return false;
    ++*count;
    return true;
}

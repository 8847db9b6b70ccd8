#include "tools/level_builder/lb_textures.h"

#include "tools/level_builder/lb_synth.h"

#include "tools/content_writers/cb_bmp_writer.h"
#include "engine/core/mm_byte_buffer.h"
#include "engine/files/mm_file_system.h"
#include "engine/core/mm_string.h"

#include <cmath>
#include <cstdio>

const char* const LB_FLAT_NORMAL = "textures/flat_normal.bmp";
const char* const LB_CONCRETE = "textures/tex/concrete.bmp";
const char* const LB_METAL = "textures/tex/metal.bmp";
const char* const LB_WOOD = "textures/tex/wood.bmp";
const char* const LB_CRATE = "textures/tex/crate.bmp";
const char* const LB_WATER = "textures/tex/water.bmp";
const char* const LB_GLOW = "textures/tex/glow.bmp";
const char* const LB_PUDDLE = "textures/tex/puddle.bmp";
const char* const LB_PUDDLE_ALPHA = "textures/tex/puddle_alpha.bmp";
const char* const LB_BRICK = "textures/mnu/brick.bmp";
const char* const LB_WINDOWS = "textures/mnu/windows.bmp";
const char* const LB_SMOKE = "textures/smoke/smoke_01.bmp";
const char* const LB_MIST = "textures/smoke/mist_01.bmp";
const char* const LB_LAMP = "textures/props/lamp_d.bmp";
const char* const LB_METAL_POLE = "textures/metal/metalpole_d.bmp";
const char* const LB_METAL_POLE_NORMAL = "textures/metal/metalpole_n.bmp";
const char* const LB_NIGHT_WALL = "textures/night/wall.bmp";
const char* const LB_NIGHT_FLOOR = "textures/night/floor.bmp";
const char* const LB_NIGHT_BOARDS = "textures/night/boards.bmp";
const char* const LB_NIGHT_METAL = "textures/night/metal.bmp";
const char* const LB_PHONE_BOX = "textures/night/phone_box.bmp";
const char* const LB_TELEPHONE = "textures/night/telephone.bmp";
// The model reader takes a material's alpha and normal maps from its name.
const char* const LAMP_ALPHA = "textures/props/lamp_a.bmp";
const char* const LAMP_NORMAL = "textures/props/lamp_n.bmp";

namespace {

const int SIZE = 64;

struct rgba {
    float r, g, b, a;
};

// Texture space runs 0..1 on both axes, v from the bottom row up; grain is a
// fresh mm_rand draw for each pixel in -1..1.
typedef rgba (*pixel_fn)(float u, float v, float grain);

uint8_t byte_of(float value)
{
    return uint8_t(lrintf(fminf(fmaxf(value, 0.0f), 1.0f) * 255.0f));
}

rgba flat_normal(float, float, float)
{
    return {0.5f, 0.5f, 1.0f, 1.0f};
}

rgba white(float, float, float)
{
    return {1.0f, 1.0f, 1.0f, 1.0f};
}

rgba concrete(float, float, float grain)
{
    const float g = 0.5f + 0.06f * grain;
    return {g, g, g * 0.97f, 1.0f};
}

rgba metal(float, float v, float grain)
{
    const float stripe = fmodf(v * 8.0f, 1.0f) < 0.1f ? -0.12f : 0.0f;
    const float g = 0.45f + stripe + 0.03f * grain;
    return {g * 0.9f, g, g * 1.1f, 1.0f};
}

rgba wood(float u, float v, float grain)
{
    const float ring = 0.5f + 0.5f * sinf(u * 40.0f + 3.0f * sinf(v * 6.0f));
    const float g = 0.35f + 0.12f * ring + 0.03f * grain;
    return {g * 1.4f, g, g * 0.6f, 1.0f};
}

rgba crate(float u, float v, float grain)
{
    const bool edge = u < 0.08f || u > 0.92f || v < 0.08f || v > 0.92f || fabsf(u - v) < 0.06f;
    rgba w = wood(u * 0.5f, v, grain);
    if (edge)
        w = {w.r * 0.7f, w.g * 0.7f, w.b * 0.7f, 1.0f};
    return w;
}

rgba water(float u, float v, float grain)
{
    const float ripple = 0.5f + 0.5f * sinf(u * 25.0f + v * 9.0f);
    return {0.1f, 0.25f + 0.05f * ripple, 0.35f + 0.1f * ripple + 0.02f * grain, 0.6f};
}

rgba glow(float u, float v, float)
{
    const float du = u - 0.5f, dv = v - 0.5f;
    const float fall = fmaxf(0.0f, 1.0f - 2.0f * sqrtf(du * du + dv * dv));
    return {fall, fall * 0.85f, fall * 0.5f, 1.0f};
}

rgba puddle(float u, float v, float grain)
{
    return {0.2f, 0.22f, 0.25f + 0.02f * grain + 0.05f * sinf(u * 20.0f + v * 13.0f), 1.0f};
}

rgba puddle_alpha(float u, float v, float)
{
    const float du = (u - 0.5f) * 2.0f, dv = (v - 0.5f) * 3.0f;
    const float a = fmaxf(0.0f, 1.0f - (du * du + dv * dv));
    return {a, a, a, 1.0f};
}

rgba brick(float u, float v, float grain)
{
    const float row = v * 8.0f;
    const float shift = fmodf(floorf(row), 2.0f) * 0.5f;
    const float column = u * 4.0f + shift;
    const bool mortar = fmodf(row, 1.0f) < 0.12f || fmodf(column, 1.0f) < 0.06f;
    if (mortar)
        return {0.55f, 0.53f, 0.5f, 1.0f};
    return {0.45f + 0.05f * grain, 0.2f + 0.03f * grain, 0.15f, 1.0f};
}

rgba windows(float u, float v, float grain)
{
    const bool pane = fmodf(u * 4.0f, 1.0f) > 0.2f && fmodf(v * 4.0f, 1.0f) > 0.25f;
    if (!pane)
        return {0.1f, 0.1f, 0.12f, 1.0f};
    // Curtained rooms at night: the lit panes glow dimly.
    const float lit = (int(u * 4.0f) + int(v * 4.0f) * 3) % 3 == 0 ? 0.45f : 0.12f;
    return {lit * (0.9f + 0.05f * grain), lit * 0.75f, lit * 0.4f, 1.0f};
}

rgba muzzle(float u, float v, float)
{
    const float du = u - 0.5f, dv = (v - 0.5f) * 2.0f;
    const float a = fmaxf(0.0f, 1.0f - 2.0f * sqrtf(du * du + dv * dv));
    return {1.0f, 0.8f + 0.2f * a, 0.4f + 0.6f * a * a, a};
}

// Smoke sheets are drawn over the scene with (ONE, ONE_MINUS_SRC_ALPHA):
// their colour is stored already weighted by its alpha, so that the thin
// parts let the scene show through instead of covering it.

// Soft puffs that wrap across u, so that the sheet scrolls without a seam,
// and fade out towards the top and bottom.
rgba smoke(float u, float v, float grain)
{
    const float puff = 0.5f + 0.25f * sinf(u * 6.2831853f * 2.0f + 1.3f * sinf(v * 5.0f)) +
                       0.25f * sinf(u * 6.2831853f * 5.0f + v * 3.0f);
    const float fade = sinf(v * 3.1415927f);
    const float a = fmaxf(0.0f, puff * fade * (0.9f + 0.1f * grain)) * 0.7f;
    return {0.8f * a, 0.8f * a, 0.82f * a, a};
}

// The menu street's mist.
rgba mist(float u, float v, float grain)
{
    const float band = 0.6f + 0.4f * sinf(u * 6.2831853f * 3.0f);
    const float fade = sinf(v * 3.1415927f);
    const float a = fmaxf(0.0f, band * fade * 0.35f + 0.02f * grain);
    return {0.45f * a, 0.5f * a, 0.6f * a, a};
}

// A lamp shade over a lit bulb, clear around it.
rgba lamp(float u, float v, float)
{
    const float du = u - 0.5f;
    if (v > 0.6f)
        return {0.2f, 0.2f, 0.22f, fabsf(du) < 0.08f ? 1.0f : 0.0f}; // the chain
    if (v > 0.3f && fabsf(du) < 0.35f * (1.0f - (v - 0.3f) * 2.0f))
        return {0.3f, 0.35f, 0.3f, 1.0f}; // the shade
    const float bulb = fmaxf(0.0f, 1.0f - 6.0f * sqrtf(du * du + (v - 0.25f) * (v - 0.25f)));
    return {1.0f, 0.9f, 0.6f, bulb};
}

rgba lamp_alpha(float u, float v, float grain)
{
    const float a = lamp(u, v, grain).a;
    return {a, a, a, 1.0f};
}

// The lift cables and winch ropes: a steel strand across u, twisted along v.
rgba metal_pole(float u, float v, float grain)
{
    const float twist = 0.5f + 0.5f * sinf((u + v * 4.0f) * 6.2831853f * 3.0f);
    const float g = 0.35f + 0.2f * twist + 0.02f * grain;
    return {g, g * 1.02f, g * 1.06f, 1.0f};
}

// A round strand: the normal leans along x towards the edges of u.
rgba metal_pole_normal(float u, float, float)
{
    const float nx = (u * 2.0f - 1.0f) * 0.8f;
    return {nx * 0.5f + 0.5f, 0.5f, sqrtf(1.0f - nx * nx) * 0.5f + 0.5f, 1.0f};
}

// The chapter levels' surfaces, under a moon strong enough to show the
// characters' colours: walls nearly black, so that every figure stands out
// from the wall behind it; floors and stairs some shades lighter, so that
// where to walk stands out from the wall above the floor's edge.
rgba night_wall(float u, float v, float grain)
{
    const float row = v * 8.0f;
    const float shift = fmodf(floorf(row), 2.0f) * 0.5f;
    const bool mortar = fmodf(row, 1.0f) < 0.1f || fmodf(u * 4.0f + shift, 1.0f) < 0.05f;
    const float g = (mortar ? 0.085f : 0.06f) + 0.006f * grain;
    return {g, g * 1.05f, g * 1.35f, 1.0f};
}

// Paving slabs with dark joints.
rgba night_floor(float u, float v, float grain)
{
    const bool joint = fmodf(u * 4.0f, 1.0f) < 0.05f || fmodf(v * 4.0f, 1.0f) < 0.05f;
    const float g = (joint ? 0.15f : 0.21f) + 0.01f * grain;
    return {g, g, g * 1.08f, 1.0f};
}

// Floorboards and stair treads.
rgba night_boards(float u, float v, float grain)
{
    const bool seam = fmodf(v * 6.0f, 1.0f) < 0.06f;
    const float g = (seam ? 0.14f : 0.2f) + 0.01f * grain + 0.015f * sinf(u * 30.0f + v * 4.0f);
    return {g * 1.3f, g, g * 0.75f, 1.0f};
}

// Painted metal panels as dark as the walls, for what stands behind a
// walkway under the moon: a figure on the walkway stands out from it as from
// the wall.
rgba night_metal(float, float v, float grain)
{
    const bool seam = fmodf(v * 8.0f, 1.0f) < 0.1f;
    const float g = (seam ? 0.05f : 0.075f) + 0.005f * grain;
    return {g * 0.95f, g, g * 1.2f, 1.0f};
}

// A telephone box's deep red paint, its window bars lighter: dark enough
// that whoever calls from it, under a walkway's lamp, stands out from it.
rgba phone_box(float u, float v, float grain)
{
    const bool bar = fmodf(u * 3.0f, 1.0f) < 0.12f || fmodf(v * 5.0f, 1.0f) < 0.12f;
    const float g = (bar ? 0.55f : 0.38f) + 0.02f * grain;
    return {g, g * 0.12f, g * 0.1f, 1.0f};
}

// The telephone: a black body and handset round a pale dial, so that it
// shows little behind whoever stands at it.
rgba telephone(float u, float v, float grain)
{
    const float du = u - 0.5f;
    const float dv = v - 0.4f;
    if (du * du + dv * dv < 0.03f) {
        const float g = 0.8f + 0.03f * grain;
        return {g, g * 0.95f, g * 0.8f, 1.0f};
    }
    const float g = (v > 0.7f ? 0.08f : 0.12f) + 0.01f * grain;
    return {g, g, g, 1.0f};
}

struct texture_file {
    const char* path;
    uint8_t root;
    int32_t size;
    uint16_t bits;
    pixel_fn pixel;
};

const texture_file TEXTURES[] = {
    {"blank.bmp", mm_file_system::ROOT_SYSTEM, 4, 24, white},
    {"blank_normal.bmp", mm_file_system::ROOT_SYSTEM, 4, 24, flat_normal},
    {LB_FLAT_NORMAL, mm_file_system::ROOT_CONTENT_FOLDER, 4, 24, flat_normal},
    {LB_CONCRETE, mm_file_system::ROOT_CONTENT_FOLDER, SIZE, 24, concrete},
    {LB_METAL, mm_file_system::ROOT_CONTENT_FOLDER, SIZE, 24, metal},
    {LB_WOOD, mm_file_system::ROOT_CONTENT_FOLDER, SIZE, 24, wood},
    {LB_CRATE, mm_file_system::ROOT_CONTENT_FOLDER, SIZE, 24, crate},
    {LB_WATER, mm_file_system::ROOT_CONTENT_FOLDER, SIZE, 32, water},
    {LB_GLOW, mm_file_system::ROOT_CONTENT_FOLDER, SIZE, 24, glow},
    {LB_PUDDLE, mm_file_system::ROOT_CONTENT_FOLDER, SIZE, 24, puddle},
    {LB_PUDDLE_ALPHA, mm_file_system::ROOT_CONTENT_FOLDER, SIZE, 24, puddle_alpha},
    {LB_BRICK, mm_file_system::ROOT_CONTENT_FOLDER, SIZE, 24, brick},
    {LB_WINDOWS, mm_file_system::ROOT_CONTENT_FOLDER, SIZE, 24, windows},
    {LB_SMOKE, mm_file_system::ROOT_CONTENT_FOLDER, SIZE, 32, smoke},
    {LB_MIST, mm_file_system::ROOT_CONTENT_FOLDER, SIZE, 32, mist},
    {LB_LAMP, mm_file_system::ROOT_CONTENT_FOLDER, SIZE, 24, lamp},
    {LAMP_ALPHA, mm_file_system::ROOT_CONTENT_FOLDER, SIZE, 24, lamp_alpha},
    {LAMP_NORMAL, mm_file_system::ROOT_CONTENT_FOLDER, 4, 24, flat_normal},
    {"textures/particles/muzzle.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 32, 32, muzzle},
    {LB_METAL_POLE, mm_file_system::ROOT_CONTENT_FOLDER, SIZE, 24, metal_pole},
    {LB_METAL_POLE_NORMAL, mm_file_system::ROOT_CONTENT_FOLDER, SIZE, 24, metal_pole_normal},
    {LB_NIGHT_WALL, mm_file_system::ROOT_CONTENT_FOLDER, SIZE, 24, night_wall},
    {LB_NIGHT_FLOOR, mm_file_system::ROOT_CONTENT_FOLDER, SIZE, 24, night_floor},
    {LB_NIGHT_BOARDS, mm_file_system::ROOT_CONTENT_FOLDER, SIZE, 24, night_boards},
    {LB_NIGHT_METAL, mm_file_system::ROOT_CONTENT_FOLDER, SIZE, 24, night_metal},
    {LB_PHONE_BOX, mm_file_system::ROOT_CONTENT_FOLDER, SIZE, 24, phone_box},
    {LB_TELEPHONE, mm_file_system::ROOT_CONTENT_FOLDER, SIZE, 24, telephone},
};

bool write_texture(mm_file_system& files, const texture_file& t)
{
    const uint32_t channels = t.bits / 8u;
    const uint32_t row_size = cb_bmp_row_size(t.size, t.bits);
    mm_byte_buffer pixels;
    pixels.allocate(row_size * uint32_t(t.size));
    for (uint32_t i = 0; i < pixels.size(); ++i)
        pixels.data()[i] = 0;
    for (int32_t y = 0; y < t.size; ++y)
        for (int32_t x = 0; x < t.size; ++x) {
            const rgba c = t.pixel((float(x) + 0.5f) / float(t.size), (float(y) + 0.5f) / float(t.size),
                                   lb_random_signed());
            unsigned char* p = pixels.data() + uint32_t(y) * row_size + uint32_t(x) * channels;
            p[0] = byte_of(c.r);
            p[1] = byte_of(c.g);
            p[2] = byte_of(c.b);
            if (channels == 4)
                p[3] = byte_of(c.a);
        }
    return cb_bmp_write(files, t.root, mm_string(t.path), t.size, t.size, t.bits, pixels);
}

} // namespace

bool lb_build_textures(mm_file_system& files, uint32_t* count)
{
    for (const texture_file& t : TEXTURES) {
        if (!write_texture(files, t))
            return false;
        ++*count;
    }
    return true;
}

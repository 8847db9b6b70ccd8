#include "tools/content_builder/cb_shell_content.h"

#include "tools/content_builder/cb_bitmap_font.h"
#include "tools/content_builder/cb_canvas.h"
#include "tools/content_builder/cb_font_face.h"
#include "tools/content_writers/cb_wav_writer.h"

#include "engine/files/mm_file_system.h"
#include "engine/core/mm_string.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Packed 0xAABBGGRR.
uint32_t rgb(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255)
{
    return r | g << 8 | b << 16 | a << 24;
}

const uint32_t CLEAR = 0;
const uint32_t WHITE = 0xffffffffu;
const uint32_t INK = 0xff1a1a1au;
const float PI = 3.14159265f;

// ---- Shapes: inside tests in pixels, y down ----

struct rect {
    float x0, y0, x1, y1;
    bool operator()(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

struct circle {
    float cx, cy, r;
    bool operator()(float x, float y) const { return (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r; }
};

struct ring {
    float cx, cy, inner, outer;
    bool operator()(float x, float y) const
    {
        const float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d < outer * outer && d >= inner * inner;
    }
};

// A segment with round ends, thickness 2 * r.
struct stroke {
    float ax, ay, bx, by, r;
    bool operator()(float x, float y) const
    {
        const float dx = bx - ax, dy = by - ay;
        float t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy);
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        const float px = ax + t * dx - x, py = ay + t * dy - y;
        return px * px + py * py < r * r;
    }
};

// A polygon by the even-odd rule.
struct polygon {
    const float* points; // x, y pairs
    int count;
    bool operator()(float x, float y) const
    {
        bool inside = false;
        for (int i = 0, j = count - 1; i < count; j = i++) {
            const float xi = points[2 * i], yi = points[2 * i + 1];
            const float xj = points[2 * j], yj = points[2 * j + 1];
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
                inside = !inside;
        }
        return inside;
    }
};

struct rounded_rect {
    float x0, y0, x1, y1, r;
    bool operator()(float x, float y) const
    {
        if (x < x0 || x >= x1 || y < y0 || y >= y1)
            return false;
        const float cx = x < x0 + r ? x0 + r : (x > x1 - r ? x1 - r : x);
        const float cy = y < y0 + r ? y0 + r : (y > y1 - r ? y1 - r : y);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r;
    }
};

// ---- Lettering ----

// Upper-case text centred on a point in the bold face, outlined in ink.
class cb_lettering {
public:
    bool open(const char* face_file, int pixel_size)
    {
        return m_face.open({face_file, 0, pixel_size, false, false});
    }

    bool write(cb_canvas& canvas, const char* text, float cx, float cy, uint32_t colour)
    {
        std::vector<cb_glyph_image> glyphs;
        int width = 0;
        int top = 0;
        for (const char* c = text; *c; ++c) {
            cb_glyph_image glyph;
            if (!m_face.render(uint8_t(*c), glyph))
                return false;
            width += glyph.advance;
            top = glyph.top > top ? glyph.top : top;
            glyphs.push_back(glyph);
        }
        const int pen_start = int(std::lround(cx - float(width) / 2.0f));
        const int baseline = int(std::lround(cy + float(top) / 2.0f));
        for (int pass = 0; pass < 2; ++pass) {
            int pen = pen_start;
            for (const cb_glyph_image& glyph : glyphs) {
                if (pass == 0) {
                    for (int oy = -1; oy <= 1; ++oy)
                        for (int ox = -1; ox <= 1; ++ox)
                            canvas.letter(glyph, pen + ox, baseline + oy, INK);
                } else {
                    canvas.letter(glyph, pen, baseline, colour);
                }
                pen += glyph.advance;
            }
        }
        return true;
    }

private:
    cb_font_face m_face;
};

// ---- The flags ----

enum flag_layout { BANDS_ACROSS, BANDS_DOWN, FIELD };
enum flag_emblem { NO_EMBLEM, DISC, CROSS, DIAMOND, CANTON, CRESCENT, STAR };

struct flag {
    const char* code; // the file's code, lettered on the flag
    flag_layout layout;
    uint32_t colours[3];
    flag_emblem emblem;
    uint32_t emblem_colours[2];
};

const int FLAG_WIDTH = 128;
const int FLAG_HEIGHT = 64;

// In the language state's order; every flag differs from the others in its
// colours or emblem.
const flag g_flags[] = {
    {"ar", BANDS_ACROSS, {rgb(0, 122, 61), WHITE, rgb(20, 20, 20)}, NO_EMBLEM, {}},
    {"pt", FIELD, {rgb(0, 156, 59)}, DIAMOND, {rgb(255, 223, 0), rgb(0, 39, 118)}},
    {"en", FIELD, {rgb(1, 33, 105)}, CROSS, {WHITE, rgb(200, 16, 46)}},
    {"fr", BANDS_DOWN, {rgb(0, 85, 164), WHITE, rgb(239, 65, 53)}, NO_EMBLEM, {}},
    {"de", BANDS_ACROSS, {rgb(20, 20, 20), rgb(221, 0, 0), rgb(255, 206, 0)}, NO_EMBLEM, {}},
    {"it", BANDS_DOWN, {rgb(0, 146, 70), WHITE, rgb(206, 43, 55)}, NO_EMBLEM, {}},
    {"jp", FIELD, {WHITE}, DISC, {rgb(188, 0, 45), rgb(188, 0, 45)}},
    {"ko", FIELD, {WHITE}, DISC, {rgb(205, 46, 58), rgb(0, 71, 160)}},
    {"ru", BANDS_ACROSS, {WHITE, rgb(0, 57, 166), rgb(213, 43, 30)}, NO_EMBLEM, {}},
    {"zh", FIELD, {rgb(222, 41, 16)}, STAR, {rgb(255, 222, 0)}},
    {"tw", FIELD, {rgb(254, 0, 0)}, CANTON, {rgb(0, 0, 149), WHITE}},
    {"es", BANDS_ACROSS, {rgb(170, 21, 27), rgb(241, 191, 0), rgb(170, 21, 27)}, NO_EMBLEM, {}},
    {"tr", FIELD, {rgb(227, 10, 23)}, CRESCENT, {WHITE}},
};
static_assert(sizeof(g_flags) / sizeof(g_flags[0]) == 13, "one flag per language");

// A five-pointed star's outline around (cx, cy).
void star_points(float cx, float cy, float outer, float inner, float* points)
{
    for (int i = 0; i < 10; ++i) {
        const float r = i % 2 ? inner : outer;
        const float a = -PI / 2.0f + float(i) * PI / 5.0f;
        points[2 * i] = cx + r * std::cos(a);
        points[2 * i + 1] = cy + r * std::sin(a);
    }
}

void draw_flag(cb_canvas& canvas, const flag& f)
{
    const float w = float(canvas.width), h = float(canvas.height);
    switch (f.layout) {
    case BANDS_ACROSS:
        for (int i = 0; i < 3; ++i)
            canvas.paint(rect{0.0f, h * float(i) / 3.0f, w, h * float(i + 1) / 3.0f}, f.colours[i]);
        break;
    case BANDS_DOWN:
        for (int i = 0; i < 3; ++i)
            canvas.paint(rect{w * float(i) / 3.0f, 0.0f, w * float(i + 1) / 3.0f, h}, f.colours[i]);
        break;
    case FIELD:
        canvas.paint(rect{0.0f, 0.0f, w, h}, f.colours[0]);
        break;
    }
    switch (f.emblem) {
    case NO_EMBLEM:
        break;
    case DISC:
        canvas.paint(circle{w / 2.0f, h / 2.0f, h * 0.3f}, f.emblem_colours[0]);
        canvas.paint([&](float x, float y) { return circle{w / 2.0f, h / 2.0f, h * 0.3f}(x, y) && y > h / 2.0f; },
                     f.emblem_colours[1]);
        break;
    case CROSS:
        canvas.paint(rect{0.0f, h * 0.38f, w, h * 0.62f}, f.emblem_colours[0]);
        canvas.paint(rect{w * 0.42f, 0.0f, w * 0.58f, h}, f.emblem_colours[0]);
        canvas.paint(rect{0.0f, h * 0.44f, w, h * 0.56f}, f.emblem_colours[1]);
        canvas.paint(rect{w * 0.46f, 0.0f, w * 0.54f, h}, f.emblem_colours[1]);
        break;
    case DIAMOND: {
        const float points[] = {w * 0.5f, h * 0.1f, w * 0.9f, h * 0.5f, w * 0.5f, h * 0.9f, w * 0.1f, h * 0.5f};
        canvas.paint(polygon{points, 4}, f.emblem_colours[0]);
        canvas.paint(circle{w / 2.0f, h / 2.0f, h * 0.22f}, f.emblem_colours[1]);
        break;
    }
    case CANTON:
        canvas.paint(rect{0.0f, 0.0f, w * 0.5f, h * 0.5f}, f.emblem_colours[0]);
        canvas.paint(circle{w * 0.25f, h * 0.25f, h * 0.1f}, f.emblem_colours[1]);
        break;
    case CRESCENT:
        canvas.paint([&](float x, float y) {
            return circle{w * 0.4f, h * 0.5f, h * 0.3f}(x, y) && !circle{w * 0.46f, h * 0.5f, h * 0.24f}(x, y);
        }, f.emblem_colours[0]);
        break;
    case STAR: {
        float points[20];
        star_points(w * 0.2f, h * 0.3f, h * 0.18f, h * 0.07f, points);
        canvas.paint(polygon{points, 10}, f.emblem_colours[0]);
        break;
    }
    }
}

// ---- The other textures ----

typedef void (*draw_function)(cb_canvas& canvas);

// A panel of the UI: a light rim around a grey face, tinted by the controls.
void draw_panel(cb_canvas& canvas)
{
    const float w = float(canvas.width), h = float(canvas.height);
    canvas.paint(rounded_rect{1.0f, 1.0f, w - 1.0f, h - 1.0f, 10.0f}, rgb(200, 200, 200));
    canvas.paint(rounded_rect{5.0f, 5.0f, w - 5.0f, h - 5.0f, 6.0f}, rgb(80, 80, 86));
}

void draw_dot(cb_canvas& canvas)
{
    canvas.paint(rect{0.0f, 0.0f, float(canvas.width), float(canvas.height)}, WHITE);
}

void draw_star(cb_canvas& canvas)
{
    float points[20];
    star_points(32.0f, 34.0f, 30.0f, 12.0f, points);
    canvas.paint(polygon{points, 10}, rgb(255, 200, 48));
}

void draw_back_arrow(cb_canvas& canvas)
{
    const float points[] = {8, 32, 44, 6, 44, 22, 118, 22, 118, 42, 44, 42, 44, 58};
    canvas.paint(polygon{points, 7}, WHITE);
}

void draw_run(cb_canvas& canvas)
{
    for (float x : {14.0f, 32.0f}) {
        canvas.paint(stroke{x, 14.0f, x + 16.0f, 32.0f, 4.5f}, WHITE);
        canvas.paint(stroke{x + 16.0f, 32.0f, x, 50.0f, 4.5f}, WHITE);
    }
}

void draw_ear(cb_canvas& canvas)
{
    canvas.paint([](float x, float y) { return ring{32.0f, 26.0f, 12.0f, 20.0f}(x, y) && !(x < 32.0f && y > 26.0f); },
                 WHITE);
    canvas.paint(stroke{44.0f, 42.0f, 30.0f, 58.0f, 4.0f}, WHITE);
    canvas.paint(stroke{30.0f, 58.0f, 22.0f, 54.0f, 4.0f}, WHITE);
    canvas.paint(ring{32.0f, 26.0f, 4.0f, 8.0f}, WHITE);
}

void draw_coins(cb_canvas& canvas)
{
    const uint32_t gold = rgb(240, 190, 40);
    const uint32_t rim = rgb(160, 110, 20);
    for (int i = 0; i < 3; ++i) {
        const float cy = 46.0f - float(i) * 10.0f;
        canvas.paint([=](float x, float y) { return (x - 32) * (x - 32) / 576.0f + (y - cy) * (y - cy) / 100.0f < 1.0f; },
                     rim);
        canvas.paint([=](float x, float y) {
            return (x - 32) * (x - 32) / 484.0f + (y - cy + 1) * (y - cy + 1) / 64.0f < 1.0f;
        }, gold);
    }
}

void draw_bin(cb_canvas& canvas)
{
    canvas.paint(rect{12.0f, 12.0f, 52.0f, 17.0f}, WHITE);
    canvas.paint(rect{26.0f, 7.0f, 38.0f, 12.0f}, WHITE);
    const float body[] = {16, 20, 48, 20, 45, 58, 19, 58};
    canvas.paint(polygon{body, 4}, WHITE);
    for (float x : {25.0f, 32.0f, 39.0f})
        canvas.paint(rect{x - 1.5f, 25.0f, x + 1.5f, 53.0f}, rgb(80, 80, 86));
}

void draw_cross(cb_canvas& canvas)
{
    canvas.paint(stroke{14.0f, 14.0f, 50.0f, 50.0f, 5.0f}, WHITE);
    canvas.paint(stroke{50.0f, 14.0f, 14.0f, 50.0f, 5.0f}, WHITE);
}

// White fading out from the centre, for the gamepad's focus frame.
void draw_glow(cb_canvas& canvas)
{
    const float c = float(canvas.width) / 2.0f;
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            const float d = std::sqrt((float(x) + 0.5f - c) * (float(x) + 0.5f - c) +
                                      (float(y) + 0.5f - c) * (float(y) + 0.5f - c)) / c;
            const float a = d >= 1.0f ? 0.0f : (1.0f - d) * (1.0f - d);
            canvas.pixels[size_t(y) * size_t(canvas.width) + size_t(x)] = rgb(255, 255, 255, uint32_t(a * 255.0f + 0.5f));
        }
    }
}

void draw_cog(cb_canvas& canvas)
{
    canvas.paint([](float x, float y) {
        const float dx = x - 32.0f, dy = y - 32.0f;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float a = std::atan2(dy, dx);
        // Eight teeth: the outline steps out on every other sixteenth of a turn.
        const bool tooth = int(std::floor((a + PI) / (PI / 8.0f))) % 2 == 0;
        return r >= 9.0f && r < (tooth ? 28.0f : 21.0f);
    }, WHITE);
}

void draw_fullscreen(cb_canvas& canvas)
{
    const float t = 4.0f;
    for (int corner = 0; corner < 4; ++corner) {
        const float x = corner % 2 ? 56.0f : 8.0f;
        const float y = corner / 2 ? 56.0f : 8.0f;
        const float sx = corner % 2 ? -1.0f : 1.0f;
        const float sy = corner / 2 ? -1.0f : 1.0f;
        canvas.paint(stroke{x, y, x + sx * 16.0f, y, t / 2.0f + 1.0f}, WHITE);
        canvas.paint(stroke{x, y, x, y + sy * 16.0f, t / 2.0f + 1.0f}, WHITE);
    }
}

void draw_windowed(cb_canvas& canvas)
{
    canvas.paint([](float x, float y) { return rect{8.0f, 12.0f, 56.0f, 52.0f}(x, y) && !rect{12.0f, 22.0f, 52.0f, 48.0f}(x, y); },
                 WHITE);
}

// A smooth ramp: what linear filtering gives.
void draw_texture_linear(cb_canvas& canvas)
{
    for (int y = 8; y < 56; ++y)
        for (int x = 8; x < 56; ++x) {
            const uint32_t v = uint32_t(40 + (x - 8) * 200 / 47);
            canvas.pixels[size_t(y) * size_t(canvas.width) + size_t(x)] = rgb(v, v, v);
        }
}

// A chequered floor running into the distance: what anisotropic filtering keeps sharp.
void draw_texture_aniso(cb_canvas& canvas)
{
    canvas.paint([](float x, float y) {
        if (y < 14.0f || y >= 56.0f)
            return false;
        const float depth = (y - 10.0f) / 46.0f; // 0.09 far .. 1 near
        const float u = (x - 32.0f) / (26.0f * depth);
        if (u < -1.0f || u >= 1.0f)
            return false;
        const int column = int(std::floor((u + 1.0f) * 3.0f));
        const int row = int(std::floor(3.0f / depth));
        return (column + row) % 2 == 0;
    }, WHITE);
}

struct portrait_look {
    uint32_t background;
    uint32_t skin;
    uint32_t hair;
    uint32_t coat;
};

void draw_portrait(cb_canvas& canvas, const portrait_look& look)
{
    canvas.paint(rect{0.0f, 0.0f, 128.0f, 128.0f}, look.background);
    canvas.paint([](float x, float y) { return (x - 64) * (x - 64) / 2500.0f + (y - 128) * (y - 128) / 1600.0f < 1.0f; },
                 look.coat);
    canvas.paint(rect{56.0f, 70.0f, 72.0f, 92.0f}, look.skin);
    canvas.paint(circle{64.0f, 56.0f, 24.0f}, look.skin);
    canvas.paint([](float x, float y) { return circle{64.0f, 50.0f, 26.0f}(x, y) && y < 44.0f; }, look.hair);
}

void draw_portrait_brask(cb_canvas& canvas)
{
    draw_portrait(canvas, {rgb(70, 90, 110), rgb(222, 184, 150), rgb(60, 40, 30), rgb(110, 70, 40)});
}

void draw_portrait_tobel(cb_canvas& canvas)
{
    draw_portrait(canvas, {rgb(90, 110, 70), rgb(200, 160, 120), rgb(150, 150, 150), rgb(50, 80, 60)});
}

void draw_portrait_lirenne(cb_canvas& canvas)
{
    draw_portrait(canvas, {rgb(100, 70, 110), rgb(235, 200, 175), rgb(170, 60, 30), rgb(60, 50, 120)});
}

struct texture {
    const char* path;
    uint8_t root;
    int width;
    int height;
    draw_function draw;
};

// One entry per file: the HUD reads some of the same icons and portraits.
const texture g_textures[] = {
    {"dot.bmp", mm_file_system::ROOT_SYSTEM, 8, 8, draw_dot},
    {"ui_1.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_panel},
    {"ui_2.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 128, 64, draw_panel},
    {"ui_4.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 256, 64, draw_panel},
    {"icons/star.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_star},
    {"icons/back_arrow.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 128, 64, draw_back_arrow},
    {"icons/run.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_run},
    {"icons/ear.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_ear},
    {"icons/coins.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_coins},
    {"icons/bin.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_bin},
    {"icons/cross.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_cross},
    {"icons/glow.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_glow},
    {"icons/cog.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_cog},
    {"icons/fullscreen.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_fullscreen},
    {"icons/windowed.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_windowed},
    {"icons/texture_linear.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_texture_linear},
    {"icons/texture_aniso.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_texture_aniso},
    {"characters/portraits/brask_d.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 128, 128, draw_portrait_brask},
    {"characters/portraits/tobel_d.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 128, 128, draw_portrait_tobel},
    {"characters/portraits/lirenne_d.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 128, 128, draw_portrait_lirenne},
};

// ---- The fonts every language shares ----

struct shared_font {
    const char* font_path;
    const char* page_path;
    uint8_t root;
    int pixel_size;
    bool bold;
};

const shared_font g_fonts[] = {
    {"arial.xml", "arial_0.bmp", mm_file_system::ROOT_SYSTEM, 32, false},
    {"fonts/large.fnt", "fonts/large_0.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, true},
};

const uint32_t MIDDLE_DOT = 0xb7; // between the words of the title

bool build_font(mm_file_system& files, const shared_font& font, const char* regular_face, const char* bold_face)
{
    std::vector<uint32_t> codes;
    for (uint32_t code = 32; code < 127; ++code)
        codes.push_back(code);
    codes.push_back(MIDDLE_DOT);
    cb_font_face face;
    cb_bitmap_font bitmap;
    if (!face.open({font.bold ? bold_face : regular_face, 0, font.pixel_size, false, false}) ||
        !bitmap.build(face, codes, font.pixel_size, font.bold, false) || !bitmap.pack())
        return false;
    if (!bitmap.find('X') || !bitmap.find(MIDDLE_DOT)) {
        printf("mm_content_builder: %s lacks a character of %s\n", bitmap.face_name.c_str(), font.font_path);
        return false;
    }
    return bitmap.save(files, font.root, mm_string(font.font_path), mm_string(font.page_path));
}

// ---- The menu's music ----

const char* const MUSIC_PATH = "audio/music/jh_music.wav";
const float CHORD_SECONDS = 3.0f;

// A slow minor progression, root an octave down as the bass. Each chord
// swells in and out over its length, so the loop's end meets its start in
// silence.
bool build_music(mm_file_system& files)
{
    static const float chords[4][3] = {
        {220.00f, 261.63f, 329.63f},
        {174.61f, 220.00f, 261.63f},
        {261.63f, 329.63f, 392.00f},
        {196.00f, 246.94f, 293.66f},
    };
    const uint32_t chord_samples = uint32_t(CHORD_SECONDS * float(CB_WAV_RATE));
    std::vector<int16_t> samples;
    samples.reserve(chord_samples * 4u);
    for (const auto& chord : chords) {
        for (uint32_t i = 0; i < chord_samples; ++i) {
            const float t = float(i) / float(CB_WAV_RATE);
            const float swell = std::sin(PI * float(i) / float(chord_samples));
            float v = 0.5f * std::sin(2.0f * PI * chord[0] * 0.5f * t);
            for (float hz : chord)
                v += 0.3f * std::sin(2.0f * PI * hz * t) + 0.05f * std::sin(4.0f * PI * hz * t);
            samples.push_back(int16_t(std::lround(v * swell * 0.45f * 32767.0f / 1.6f)));
        }
    }
    return cb_wav_write(files, mm_file_system::ROOT_CONTENT_FOLDER, mm_string(MUSIC_PATH), samples.data(),
                        uint32_t(samples.size()));
}

} // namespace

bool cb_build_shell_content(mm_file_system& files, const char* regular_face, const char* bold_face, uint32_t* count)
{
    cb_lettering lettering;
    if (!lettering.open(bold_face, 26))
        return false;
    for (const flag& f : g_flags) {
        cb_canvas canvas(FLAG_WIDTH, FLAG_HEIGHT, CLEAR);
        draw_flag(canvas, f);
        const std::string code = {char(f.code[0] - 'a' + 'A'), char(f.code[1] - 'a' + 'A')};
        if (!lettering.write(canvas, code.c_str(), float(FLAG_WIDTH) / 2.0f, float(FLAG_HEIGHT) / 2.0f, WHITE))
            return false;
        const std::string path = std::string("icons/lang_") + f.code + ".bmp";
        if (!canvas.write(files, mm_file_system::ROOT_CONTENT_FOLDER, mm_string(path.c_str())))
            return false;
        ++*count;
    }
    for (const texture& t : g_textures) {
        cb_canvas canvas(t.width, t.height, CLEAR);
        t.draw(canvas);
        if (!canvas.write(files, t.root, mm_string(t.path)))
            return false;
        ++*count;
    }
    if (!build_music(files))
        return false;
    ++*count;
    for (const shared_font& font : g_fonts) {
        if (!build_font(files, font, regular_face, bold_face))
            return false;
        *count += 2;
    }
    return true;
}

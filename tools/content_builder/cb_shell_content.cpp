/*
 * Draws the flags, lettered signs, icons, portraits and panels of the shell, synthesises its
 * looping music and builds the fonts shared by every language, writing each result through
 * mm_file_system. Shapes are small functors that answer whether a point lies inside them, and a
 * draw function hands them to cb_canvas::paint with a colour, so later calls go on top of earlier
 * ones. Tables pair each output path with its look, and cb_build_shell_content walks them in turn:
 * flags, lettered signs, textures, music, fonts. The first failure ends the run with false, and
 * the caller's counter tells how many files were finished by then.
 */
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
    // Nothing is masked, so each component must stay within 0..255 or it spills into the next
    // channel. For example rgb(200, 16, 46) gives 0xff2e10c8.
    return r | g << 8 | b << 16 | a << 24;
}

// Besides being the fill that every canvas starts with, this value marks a lettered icon that has
// no disc.
const uint32_t CLEAR = 0;
const uint32_t WHITE = 0xffffffffu;
const uint32_t INK = 0xff1a1a1au;
const float PI = 3.14159265f;

// ---- Shapes: inside tests in pixels, y down ----

struct rect {
    // The right and bottom edges are excluded, so two rectangles that share an edge never both
    // claim a point on it.
    float x0, y0, x1, y1;
    bool operator()(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// Compares squared distances, which spares a square root for each tested point. A point exactly at
// distance r is outside.
struct circle {
    float cx, cy, r;
    bool operator()(float x, float y) const { return (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r; }
};

// The inner radius belongs to the ring and the outer one does not, so a circle of radius inner
// fills the hole without overlap.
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
    // The two ends must differ. With equal ends the division below is 0 / 0, every comparison with
    // the result is false and the stroke covers nothing.
    float ax, ay, bx, by, r;
    bool operator()(float x, float y) const
    {
        const float dx = bx - ax, dy = by - ay;
        // t is the point's projection on the segment, 0 at a and 1 at b. Clamping it makes the
        // nearest point an end once the projection falls outside, which gives the round ends. For
        // a stroke from (14, 14) to (50, 50), the point (60, 60) has t of about 1.28, clamped to
        // 1, so its distance is taken from (50, 50).
        float t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy);
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        const float px = ax + t * dx - x, py = ay + t * dy - y;
        return px * px + py * py < r * r;
    }
};

// A polygon by the even-odd rule.
struct polygon {
    // Borrowed, not copied: the array must outlive the polygon. The callers keep it in a local
    // that lasts past the paint call.
    const float* points; // x, y pairs
    // The number of points, not of floats: an array of 20 floats goes with a count of 10.
    int count;
    bool operator()(float x, float y) const
    {
        bool inside = false;
        // j trails i by one and starts at the last point, so the edge that closes the outline is
        // tested without repeating the first point in the array.
        for (int i = 0, j = count - 1; i < count; j = i++) {
            const float xi = points[2 * i], yi = points[2 * i + 1];
            const float xj = points[2 * j], yj = points[2 * j + 1];
            // Counts the edges that cross the point's row to its right; an odd number means
            // inside. The first test passes only when the two ends lie on different sides of the
            // row, so yj - yi cannot be zero in the division and horizontal edges are skipped.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
                inside = !inside;
        }
        return inside;
    }
};

// A rectangle whose corners are quarter circles of radius r. r must be above zero and at most half
// of the shorter side, or the clamping in the test no longer describes the corners.
struct rounded_rect {
    float x0, y0, x1, y1, r;
    bool operator()(float x, float y) const
    {
        if (x < x0 || x >= x1 || y < y0 || y >= y1)
            return false;
        // Clamps the point into the rectangle shrunk by r and measures the distance to that
        // nearest inner point. It is zero in the middle, so only the corners lose anything. With
        // the rectangle 1..63 and r = 10, the point (2, 2) clamps to (11, 11); its squared
        // distance of 162 is not below 100, so it is outside.
        const float cx = x < x0 + r ? x0 + r : (x > x1 - r ? x1 - r : x);
        const float cy = y < y0 + r ? y0 + r : (y > y1 - r ? y1 - r : y);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r;
    }
};

// ---- Lettering ----

// Upper-case text centred on a point in the bold face, outlined in ink.
class cb_lettering {
public:
    // Must succeed before write is called. The pixel size is fixed here, so lettering of another
    // size needs another object.
    bool open(const char* face_file, int pixel_size)
    {
        return m_face.open({face_file, 0, pixel_size, false, false});
    }

    // Renders every glyph first to measure the text, then draws. A glyph that fails to render
    // therefore returns false before the canvas is touched. Empty text draws nothing and returns
    // true.
    bool write(cb_canvas& canvas, const char* text, float cx, float cy, uint32_t colour)
    {
        std::vector<cb_glyph_image> glyphs;
        int width = 0;
        int top = 0;
        for (const char* c = text; *c; ++c) {
            cb_glyph_image glyph;
            // Each byte is taken as one character code. The cast keeps bytes above 127 from
            // turning negative where char is signed.
            if (!m_face.render(uint8_t(*c), glyph))
                return false;
            width += glyph.advance;
            // The tallest glyph's rise above the baseline stands for the height of the whole text;
            // parts below the baseline do not count towards the centring.
            top = glyph.top > top ? glyph.top : top;
            glyphs.push_back(glyph);
        }
        // Half the summed advances go left of the centre: a width of 36 around cx = 64 starts the
        // pen at 46.
        const int pen_start = int(std::lround(cx - float(width) / 2.0f));
        // y grows downwards, so the baseline lies below the centre by half the text's height: a
        // top of 20 around cy = 32 gives 42.
        const int baseline = int(std::lround(cy + float(top) / 2.0f));
        // The outlines of all the letters are drawn before any letter's fill. In a single pass the
        // outline of each letter could cover the edge of the one before it.
        for (int pass = 0; pass < 2; ++pass) {
            int pen = pen_start;
            for (const cb_glyph_image& glyph : glyphs) {
                if (pass == 0) {
                    // Nine copies shifted by up to one pixel each way make an outline one pixel
                    // wide.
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
    // Stays open between calls of write, so one object letters a whole table of images.
    cb_font_face m_face;
};

// ---- The flags ----

enum flag_layout { BANDS_ACROSS, BANDS_DOWN, FIELD };
// DISC, CROSS, DIAMOND and CANTON read both emblem colours, CRESCENT and STAR only the first.
enum flag_emblem { NO_EMBLEM, DISC, CROSS, DIAMOND, CANTON, CRESCENT, STAR };

// One row of the flag table: a background layout with an emblem painted over it.
struct flag {
    // Must be two lower-case ASCII letters: cb_build_shell_content turns them into capitals by
    // arithmetic and also puts them in the file name.
    const char* code; // the file's code, lettered on the flag
    flag_layout layout;
    // The bands from top to bottom or from left to right. FIELD reads only the first entry, so its
    // rows leave the others zero.
    uint32_t colours[3];
    flag_emblem emblem;
    uint32_t emblem_colours[2];
};

// draw_flag works in fractions of the canvas size, so the flags follow these two values. The
// lettering's pixel size is set separately.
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
// Guards the number of rows only; their order has to be kept by hand.
static_assert(sizeof(g_flags) / sizeof(g_flags[0]) == 13, "one flag per language");

// A five-pointed star's outline around (cx, cy).
void star_points(float cx, float cy, float outer, float inner, float* points)
{
    // Even points lie on the outer radius and odd ones on the inner, 36 degrees apart. The angle
    // starts at -90 degrees, which is up because y grows downwards, so the first point is (cx, cy
    // - outer). The caller provides room for 20 floats.
    for (int i = 0; i < 10; ++i) {
        const float r = i % 2 ? inner : outer;
        const float a = -PI / 2.0f + float(i) * PI / 5.0f;
        points[2 * i] = cx + r * std::cos(a);
        points[2 * i + 1] = cy + r * std::sin(a);
    }
}

// The layout fills the whole canvas first and the emblem goes over it, so the order of the two
// switches matters.
void draw_flag(cb_canvas& canvas, const flag& f)
{
    const float w = float(canvas.width), h = float(canvas.height);
    switch (f.layout) {
    case BANDS_ACROSS:
        // The end of one band and the start of the next come from the same expression, so rounding
        // cannot open a gap. At a height of 64 the edges are 0, 21.33, 42.67 and 64.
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
        // Paints the lower half of the same disc again in the second colour. A row that wants a
        // plain disc gives the same colour twice, as "jp" does; "ko" gets two halves.
        canvas.paint([&](float x, float y) { return circle{w / 2.0f, h / 2.0f, h * 0.3f}(x, y) && y > h / 2.0f; },
                     f.emblem_colours[1]);
        break;
    case CROSS:
        // Both wide bars come before both narrow ones. Finishing one direction first would let the
        // second wide bar cut through the narrow bar at the crossing.
        canvas.paint(rect{0.0f, h * 0.38f, w, h * 0.62f}, f.emblem_colours[0]);
        canvas.paint(rect{w * 0.42f, 0.0f, w * 0.58f, h}, f.emblem_colours[0]);
        canvas.paint(rect{0.0f, h * 0.44f, w, h * 0.56f}, f.emblem_colours[1]);
        canvas.paint(rect{w * 0.46f, 0.0f, w * 0.54f, h}, f.emblem_colours[1]);
        break;
    case DIAMOND: {
        // At 128 by 64 the diamond spans x from 12.8 to 115.2 and y from 6.4 to 57.6, with a disc
        // of radius about 14 in its middle.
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
        // A disc minus a smaller one shifted right by 0.06 of the width. At 128 by 64 the outer
        // disc ends at x = 70.4 and the cut at 74.2, so the right side is open, while about 11.5
        // pixels remain on the left.
        canvas.paint([&](float x, float y) {
            return circle{w * 0.4f, h * 0.5f, h * 0.3f}(x, y) && !circle{w * 0.46f, h * 0.5f, h * 0.24f}(x, y);
        }, f.emblem_colours[0]);
        break;
    case STAR: {
        float points[20];
        // The star sits in the upper left, clear of the letters that are later centred on the
        // flag.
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
    // Sizes come from the canvas but the margin, rim and corner radii are in pixels, so panels 64,
    // 128 and 256 wide have identical corners.
    const float w = float(canvas.width), h = float(canvas.height);
    canvas.paint(rounded_rect{1.0f, 1.0f, w - 1.0f, h - 1.0f, 10.0f}, rgb(200, 200, 200));
    // The face is inset by 4 pixels and its radius is 4 smaller than the rim's, so the corner arcs
    // share a centre and the rim keeps its width around them.
    canvas.paint(rounded_rect{5.0f, 5.0f, w - 5.0f, h - 5.0f, 6.0f}, rgb(80, 80, 86));
}

void draw_dot(cb_canvas& canvas)
{
    canvas.paint(rect{0.0f, 0.0f, float(canvas.width), float(canvas.height)}, WHITE);
}

void draw_star(cb_canvas& canvas)
{
    float points[20];
    // The centre is two pixels below the canvas's middle because a star reaches further up than
    // down: from y = 4 to about 58 here.
    star_points(32.0f, 34.0f, 30.0f, 12.0f, points);
    canvas.paint(polygon{points, 10}, rgb(255, 200, 48));
}

void draw_back_arrow(cb_canvas& canvas)
{
    // Seven points in fixed pixels for a canvas of 128 by 64: the tip at the left, then the head
    // and the shaft.
    const float points[] = {8, 32, 44, 6, 44, 22, 118, 22, 118, 42, 44, 42, 44, 58};
    canvas.paint(polygon{points, 7}, WHITE);
}

void draw_run(cb_canvas& canvas)
{
    // Two chevrons side by side, each made of two strokes meeting at (x + 16, 32), where the round
    // ends close the joint. draw_walk shows a single one.
    for (float x : {14.0f, 32.0f}) {
        canvas.paint(stroke{x, 14.0f, x + 16.0f, 32.0f, 4.5f}, WHITE);
        canvas.paint(stroke{x + 16.0f, 32.0f, x, 50.0f, 4.5f}, WHITE);
    }
}

void draw_ear(cb_canvas& canvas)
{
    // The ring loses its lower left quarter, which leaves the outer ear open on that side.
    canvas.paint([](float x, float y) { return ring{32.0f, 26.0f, 12.0f, 20.0f}(x, y) && !(x < 32.0f && y > 26.0f); },
                 WHITE);
    // This stroke starts exactly 20 pixels from the ring's centre, on its outer edge, so the lobe
    // continues the outline without a gap.
    canvas.paint(stroke{44.0f, 42.0f, 30.0f, 58.0f, 4.0f}, WHITE);
    canvas.paint(stroke{30.0f, 58.0f, 22.0f, 54.0f, 4.0f}, WHITE);
    canvas.paint(ring{32.0f, 26.0f, 4.0f, 8.0f}, WHITE);
}

void draw_coins(cb_canvas& canvas)
{
    const uint32_t gold = rgb(240, 190, 40);
    const uint32_t rim = rgb(160, 110, 20);
    // Stacked from the bottom up, with centres at y = 46, 36 and 26, so each coin covers part of
    // the one below it.
    for (int i = 0; i < 3; ++i) {
        const float cy = 46.0f - float(i) * 10.0f;
        // An ellipse with half axes 24 and 10, whose squares are the divisors.
        canvas.paint([=](float x, float y) { return (x - 32) * (x - 32) / 576.0f + (y - cy) * (y - cy) / 100.0f < 1.0f; },
                     rim);
        canvas.paint([=](float x, float y) {
            // The gold face has half axes 22 and 8 and its centre is one pixel higher, so the rim
            // is 1 pixel thick at the top and 3 at the bottom, which reads as the coin's edge.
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
    // The ribs use the dark face colour of the UI panels, over the white body.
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
    // Half the width serves as the centre and the radius on both axes, so the canvas must be
    // square.
    const float c = float(canvas.width) / 2.0f;
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            // The half pixel measures from the pixel's centre, which keeps the glow symmetrical. d
            // is 0 in the middle and 1 at the middle of each side; the corners lie beyond 1.
            const float d = std::sqrt((float(x) + 0.5f - c) * (float(x) + 0.5f - c) +
                                      (float(y) + 0.5f - c) * (float(y) + 0.5f - c)) / c;
            // Squaring makes the fade steep near the centre and soft at the rim: d = 0.5 gives
            // 0.25, an alpha of 64.
            const float a = d >= 1.0f ? 0.0f : (1.0f - d) * (1.0f - d);
            // Writes the pixels directly because each has its own alpha. The colour stays white
            // even where the alpha is 0, so only the transparency varies.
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
        // Below radius 9 is the axle hole. The angle's two extremes, -PI and PI, give sectors 0
        // and 16, both even, so no tooth breaks at the seam.
        return r >= 9.0f && r < (tooth ? 28.0f : 21.0f);
    }, WHITE);
}

void draw_fullscreen(cb_canvas& canvas)
{
    const float t = 4.0f;
    // The low bit of corner picks right, the high one bottom, and the signs point both strokes
    // inwards. Corner 3 starts at (56, 56) and runs to (40, 56) and (56, 40).
    for (int corner = 0; corner < 4; ++corner) {
        const float x = corner % 2 ? 56.0f : 8.0f;
        const float y = corner / 2 ? 56.0f : 8.0f;
        const float sx = corner % 2 ? -1.0f : 1.0f;
        const float sy = corner / 2 ? -1.0f : 1.0f;
        // The radius comes to 3, so the lines are 6 pixels thick.
        canvas.paint(stroke{x, y, x + sx * 16.0f, y, t / 2.0f + 1.0f}, WHITE);
        canvas.paint(stroke{x, y, x, y + sy * 16.0f, t / 2.0f + 1.0f}, WHITE);
    }
}

void draw_windowed(cb_canvas& canvas)
{
    // The cut-out starts 10 pixels below the top edge but 4 from the other sides, and the thick
    // top reads as a title bar.
    canvas.paint([](float x, float y) { return rect{8.0f, 12.0f, 56.0f, 52.0f}(x, y) && !rect{12.0f, 22.0f, 52.0f, 48.0f}(x, y); },
                 WHITE);
}

// A smooth ramp: what linear filtering gives.
void draw_texture_linear(cb_canvas& canvas)
{
    for (int y = 8; y < 56; ++y)
        for (int x = 8; x < 56; ++x) {
            // Runs from 40 at x = 8 to 240 at x = 55: dividing by 47, the last step's index, makes
            // the final column reach the full value. Pixels outside the square keep the canvas's
            // clear fill.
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
        // Scales the column position by depth, so the floor narrows towards the top: at y = 33 the
        // depth is 0.5 and the floor spans x from 19 to 45.
        const float u = (x - 32.0f) / (26.0f * depth);
        // Keeps u within -1..1, so the column below is 0 to 5 and its sum with the row is never
        // negative, as the remainder test expects.
        if (u < -1.0f || u >= 1.0f)
            return false;
        const int column = int(std::floor((u + 1.0f) * 3.0f));
        // Rows follow the inverse of depth, as in a perspective view: depth 1 gives row 3, 0.5
        // gives 6 and the far edge gives 34, so the squares crowd together towards the horizon.
        const int row = int(std::floor(3.0f / depth));
        return (column + row) % 2 == 0;
    }, WHITE);
}

// ---- The game's icons: the HUD's and those of the in-world buttons ----

const uint32_t GOLD = rgb(240, 190, 40);
const uint32_t STEEL = rgb(170, 176, 186);
const uint32_t DARK = rgb(60, 60, 66);

// A filled triangle pointing from the base's middle to (tx, ty).
void paint_arrow_head(cb_canvas& canvas, float tx, float ty, float bx, float by, float half_width, uint32_t colour)
{
    // The tip and the base's middle must differ, since the length is a divisor.
    const float dx = tx - bx, dy = ty - by;
    const float length = std::sqrt(dx * dx + dy * dy);
    // The direction turned by a right angle and scaled to half_width. With tip (52, 32), base (16,
    // 32) and half width 18 the base corners are (16, 50) and (16, 14).
    const float nx = -dy / length * half_width, ny = dx / length * half_width;
    const float points[] = {tx, ty, bx + nx, by + ny, bx - nx, by - ny};
    canvas.paint(polygon{points, 3}, colour);
}

void draw_walk(cb_canvas& canvas)
{
    canvas.paint(stroke{24.0f, 14.0f, 40.0f, 32.0f, 4.5f}, WHITE);
    canvas.paint(stroke{40.0f, 32.0f, 24.0f, 50.0f, 4.5f}, WHITE);
}

// Shared by the lit and unlit icons, so the torch does not move when one replaces the other.
void draw_torch_body(cb_canvas& canvas)
{
    canvas.paint(rounded_rect{6.0f, 26.0f, 34.0f, 38.0f, 3.0f}, STEEL);
    const float head[] = {34, 22, 44, 18, 44, 46, 34, 42};
    canvas.paint(polygon{head, 4}, STEEL);
}

void draw_torchoff(cb_canvas& canvas)
{
    draw_torch_body(canvas);
}

void draw_torchon(cb_canvas& canvas)
{
    // The beam begins at x = 44, where the torch's head ends, and is part transparent with an
    // alpha of 200.
    const float beam[] = {44, 20, 62, 6, 62, 58, 44, 44};
    canvas.paint(polygon{beam, 4}, rgb(255, 236, 140, 200));
    draw_torch_body(canvas);
}

// The objective and move-order marker: a pin pointing down.
void draw_dropper(cb_canvas& canvas)
{
    canvas.paint(circle{32.0f, 22.0f, 16.0f}, WHITE);
    // The triangle's base is 28 pixels wide at y = 28, where the circle is nearly 30 wide, so the
    // two join with hardly a step.
    const float tip[] = {18, 28, 46, 28, 32, 60};
    canvas.paint(polygon{tip, 3}, WHITE);
    canvas.paint(circle{32.0f, 22.0f, 6.0f}, CLEAR);
}

void draw_nextarrow(cb_canvas& canvas)
{
    paint_arrow_head(canvas, 52.0f, 32.0f, 16.0f, 32.0f, 18.0f, WHITE);
}

void draw_nextarrowbloom(cb_canvas& canvas)
{
    // Radii 30, 24, 18 and 12: the middle is painted four times and the outer band once. The arrow
    // follows so that it lies over the discs.
    for (int i = 0; i < 4; ++i)
        canvas.paint(circle{32.0f, 32.0f, 30.0f - float(i) * 6.0f}, rgb(255, 230, 120, 50));
    draw_nextarrow(canvas);
}

void draw_resume(cb_canvas& canvas)
{
    // The same ring as in draw_menu02, so the two round buttons match in size.
    canvas.paint(ring{32.0f, 32.0f, 25.0f, 29.0f}, WHITE);
    paint_arrow_head(canvas, 46.0f, 32.0f, 22.0f, 32.0f, 13.0f, WHITE);
}

void draw_restart(cb_canvas& canvas)
{
    // Leaves out the upper right quarter of the ring to make room for the arrow head.
    canvas.paint([](float x, float y) { return ring{32.0f, 34.0f, 16.0f, 23.0f}(x, y) && !(x > 32.0f && y < 34.0f); },
                 WHITE);
    paint_arrow_head(canvas, 46.0f, 20.0f, 32.0f, 6.0f, 13.0f, WHITE);
}

void draw_menu(cb_canvas& canvas)
{
    // Bars 7 pixels high every 14 pixels, so the gaps are as high as the bars.
    for (float y : {16.0f, 30.0f, 44.0f})
        canvas.paint(rounded_rect{10.0f, y, 54.0f, y + 7.0f, 3.0f}, WHITE);
}

// The pause button.
void draw_menu02(cb_canvas& canvas)
{
    canvas.paint(ring{32.0f, 32.0f, 25.0f, 29.0f}, WHITE);
    canvas.paint(rect{22.0f, 18.0f, 29.0f, 46.0f}, WHITE);
    canvas.paint(rect{35.0f, 18.0f, 42.0f, 46.0f}, WHITE);
}

void draw_checkpoint(cb_canvas& canvas)
{
    canvas.paint(rect{16.0f, 8.0f, 21.0f, 58.0f}, WHITE);
    const float cloth[] = {21, 8, 52, 17, 21, 28};
    canvas.paint(polygon{cloth, 3}, rgb(90, 210, 90));
}

void draw_coincollect(cb_canvas& canvas)
{
    canvas.paint(circle{32.0f, 32.0f, 26.0f}, rgb(160, 110, 20));
    canvas.paint(circle{32.0f, 32.0f, 22.0f}, GOLD);
    canvas.paint(rect{29.0f, 18.0f, 35.0f, 46.0f}, rgb(160, 110, 20));
    canvas.paint(rect{18.0f, 29.0f, 46.0f, 35.0f}, rgb(160, 110, 20));
}

void draw_call_lift(cb_canvas& canvas)
{
    canvas.paint(rounded_rect{12.0f, 6.0f, 52.0f, 58.0f, 6.0f}, DARK);
    paint_arrow_head(canvas, 32.0f, 12.0f, 32.0f, 28.0f, 11.0f, WHITE);
    paint_arrow_head(canvas, 32.0f, 52.0f, 32.0f, 36.0f, 11.0f, WHITE);
}

void draw_cover(cb_canvas& canvas)
{
    canvas.paint(rect{30.0f, 8.0f, 56.0f, 58.0f}, STEEL);
    canvas.paint(circle{20.0f, 20.0f, 7.0f}, WHITE);
    canvas.paint(rounded_rect{13.0f, 28.0f, 27.0f, 58.0f, 4.0f}, WHITE);
}

void draw_chat(cb_canvas& canvas)
{
    canvas.paint(rounded_rect{6.0f, 10.0f, 58.0f, 44.0f, 10.0f}, WHITE);
    // The tail starts at y = 42, inside the bubble that ends at 44, so no seam shows between them.
    const float tail[] = {16, 42, 30, 42, 14, 56};
    canvas.paint(polygon{tail, 3}, WHITE);
    for (float x : {20.0f, 32.0f, 44.0f})
        canvas.paint(circle{x, 27.0f, 3.5f}, DARK);
}

void draw_examine(cb_canvas& canvas)
{
    canvas.paint(ring{26.0f, 26.0f, 12.0f, 18.0f}, WHITE);
    // The handle's round end begins just outside the lens's radius of 18 and overlaps its rim by
    // its own radius of 5.
    canvas.paint(stroke{39.0f, 39.0f, 54.0f, 54.0f, 5.0f}, WHITE);
}

void draw_door(cb_canvas& canvas)
{
    // The opening reaches the frame's lower edge, so the doorway has no sill.
    canvas.paint([](float x, float y) { return rect{14.0f, 6.0f, 50.0f, 60.0f}(x, y) && !rect{18.0f, 10.0f, 46.0f, 60.0f}(x, y); },
                 WHITE);
    // The leaf is hinged at x = 18 and 16 pixels wide in an opening of 28, and its top slopes down
    // towards the free edge, which makes it look ajar.
    const float leaf[] = {18, 10, 34, 16, 34, 60, 18, 60};
    canvas.paint(polygon{leaf, 4}, rgb(180, 130, 80));
}

void draw_door_closed(cb_canvas& canvas)
{
    // The same outer and inner rectangles as in draw_door, so the open and closed icons line up.
    canvas.paint(rect{14.0f, 6.0f, 50.0f, 60.0f}, WHITE);
    canvas.paint(rect{18.0f, 10.0f, 46.0f, 60.0f}, rgb(180, 130, 80));
    canvas.paint(circle{40.0f, 36.0f, 3.0f}, WHITE);
}

void draw_hatch_frame(cb_canvas& canvas)
{
    // Open at the bottom like the doorway; both hatch icons draw it first and lay the lid over it.
    canvas.paint([](float x, float y) { return rect{6.0f, 36.0f, 58.0f, 50.0f}(x, y) && !rect{12.0f, 40.0f, 52.0f, 50.0f}(x, y); },
                 WHITE);
}

void draw_hatch_open(cb_canvas& canvas)
{
    draw_hatch_frame(canvas);
    const float lid[] = {12, 38, 18, 8, 24, 10, 18, 38};
    canvas.paint(polygon{lid, 4}, rgb(180, 130, 80));
    paint_arrow_head(canvas, 32.0f, 60.0f, 32.0f, 42.0f, 9.0f, WHITE);
}

void draw_hatch_close(cb_canvas& canvas)
{
    draw_hatch_frame(canvas);
    // The closed lid spans x from 12 to 52, exactly the width of the frame's opening.
    canvas.paint(rect{12.0f, 34.0f, 52.0f, 40.0f}, rgb(180, 130, 80));
    paint_arrow_head(canvas, 32.0f, 14.0f, 32.0f, 30.0f, 9.0f, WHITE);
}

void draw_lock(cb_canvas& canvas)
{
    // The shackle is cut off at y = 28, where the body's top edge begins.
    canvas.paint([](float x, float y) { return ring{32.0f, 26.0f, 9.0f, 15.0f}(x, y) && y < 28.0f; }, STEEL);
    canvas.paint(rounded_rect{14.0f, 28.0f, 50.0f, 58.0f, 4.0f}, GOLD);
    canvas.paint(circle{32.0f, 40.0f, 4.0f}, DARK);
    canvas.paint(rect{30.0f, 40.0f, 34.0f, 50.0f}, DARK);
}

void draw_lockpick(cb_canvas& canvas)
{
    // Each stroke starts where the one before it ends, so the three form one bent wire; the handle
    // goes on last, over its lower end.
    canvas.paint(stroke{10.0f, 54.0f, 44.0f, 20.0f, 3.0f}, STEEL);
    canvas.paint(stroke{44.0f, 20.0f, 50.0f, 22.0f, 3.0f}, STEEL);
    canvas.paint(stroke{50.0f, 22.0f, 52.0f, 14.0f, 3.0f}, STEEL);
    canvas.paint(rounded_rect{6.0f, 48.0f, 20.0f, 60.0f, 3.0f}, DARK);
}

void draw_peek(cb_canvas& canvas)
{
    // The white of the eye is an ellipse with half axes 28 and 16, whose squares are the divisors.
    canvas.paint([](float x, float y) { return (x - 32) * (x - 32) / 784.0f + (y - 32) * (y - 32) / 256.0f < 1.0f; },
                 WHITE);
    canvas.paint(circle{32.0f, 32.0f, 10.0f}, rgb(60, 120, 200));
    canvas.paint(circle{32.0f, 32.0f, 5.0f}, rgb(10, 10, 10));
}

void draw_key(cb_canvas& canvas)
{
    canvas.paint(ring{18.0f, 32.0f, 6.0f, 12.0f}, GOLD);
    // The shaft starts at x = 29, one pixel inside the ring's outer edge at 30, so bow and shaft
    // are joined.
    canvas.paint(rect{29.0f, 29.0f, 58.0f, 35.0f}, GOLD);
    canvas.paint(rect{46.0f, 35.0f, 51.0f, 44.0f}, GOLD);
    canvas.paint(rect{53.0f, 35.0f, 58.0f, 41.0f}, GOLD);
}

// A burst: the take-down.
void draw_melee(cb_canvas& canvas)
{
    float points[24];
    // Twelve points 30 degrees apart alternate between radius 28 and 12, which makes six spikes.
    for (int i = 0; i < 12; ++i) {
        const float r = i % 2 ? 12.0f : 28.0f;
        const float a = float(i) * PI / 6.0f;
        points[2 * i] = 32.0f + r * std::cos(a);
        points[2 * i + 1] = 32.0f + r * std::sin(a);
    }
    canvas.paint(polygon{points, 12}, rgb(255, 120, 40));
    canvas.paint(circle{32.0f, 32.0f, 8.0f}, WHITE);
}

// Two arrows chasing each other round: the next character.
void draw_cycle(cb_canvas& canvas)
{
    canvas.paint([](float x, float y) {
        // Cuts a band 10 pixels high out of the ring's middle, leaving an upper and a lower arc.
        return ring{32.0f, 32.0f, 15.0f, 22.0f}(x, y) && !(std::fabs(y - 32.0f) < 5.0f);
    }, WHITE);
    // The left head points down and the right one up, so the pair turns anticlockwise on screen.
    paint_arrow_head(canvas, 18.0f, 42.0f, 18.0f, 26.0f, 10.0f, WHITE);
    paint_arrow_head(canvas, 46.0f, 22.0f, 46.0f, 38.0f, 10.0f, WHITE);
}

void draw_alarm(cb_canvas& canvas)
{
    canvas.paint([](float x, float y) { return circle{32.0f, 30.0f, 18.0f}(x, y) && y < 30.0f; }, rgb(230, 50, 40));
    canvas.paint(rect{14.0f, 30.0f, 50.0f, 46.0f}, rgb(230, 50, 40));
    canvas.paint(rect{8.0f, 46.0f, 56.0f, 52.0f}, WHITE);
    canvas.paint(circle{32.0f, 56.0f, 5.0f}, WHITE);
}

void draw_repair(cb_canvas& canvas)
{
    canvas.paint(stroke{16.0f, 48.0f, 40.0f, 24.0f, 5.0f}, STEEL);
    // The rectangle cuts a notch out of the disc at its upper right, which forms the jaw of the
    // spanner.
    canvas.paint([](float x, float y) { return circle{44.0f, 20.0f, 12.0f}(x, y) && !rect{42.0f, 4.0f, 58.0f, 18.0f}(x, y); },
                 STEEL);
}

void draw_valve_wheel(cb_canvas& canvas)
{
    canvas.paint(ring{32.0f, 32.0f, 20.0f, 26.0f}, rgb(200, 60, 50));
    canvas.paint(stroke{12.0f, 32.0f, 52.0f, 32.0f, 3.0f}, rgb(200, 60, 50));
    canvas.paint(stroke{32.0f, 12.0f, 32.0f, 52.0f, 3.0f}, rgb(200, 60, 50));
    canvas.paint(circle{32.0f, 32.0f, 6.0f}, STEEL);
}

void draw_valve(cb_canvas& canvas)
{
    draw_valve_wheel(canvas);
}

void draw_novalve(cb_canvas& canvas)
{
    draw_valve_wheel(canvas);
    // The stroke comes after the wheel so that it crosses it out.
    canvas.paint(stroke{10.0f, 10.0f, 54.0f, 54.0f, 4.0f}, WHITE);
}

// Filled from the left as a guard grows suspicious: yellow to red.
void draw_warning_bar(cb_canvas& canvas)
{
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            // Dividing by width - 1 makes the last column reach 255, so the canvas must be at
            // least two pixels wide. Green falls from 230 to 30 and cannot go below zero; in a bar
            // 64 wide, x = 32 gives t = 129 and a green of 129.
            const uint32_t t = uint32_t(x * 255 / (canvas.width - 1));
            canvas.pixels[size_t(y) * size_t(canvas.width) + size_t(x)] = rgb(255, 230 - t * 200 / 255, 40);
        }
}

void draw_arrowleft(cb_canvas& canvas)
{
    paint_arrow_head(canvas, 10.0f, 32.0f, 46.0f, 32.0f, 18.0f, WHITE);
    // The shaft begins two pixels inside the head's base, which avoids a seam. The other three
    // arrows are this one mirrored or turned.
    canvas.paint(rect{44.0f, 26.0f, 56.0f, 38.0f}, WHITE);
}

void draw_arrowright(cb_canvas& canvas)
{
    paint_arrow_head(canvas, 54.0f, 32.0f, 18.0f, 32.0f, 18.0f, WHITE);
    canvas.paint(rect{8.0f, 26.0f, 20.0f, 38.0f}, WHITE);
}

void draw_arrowup(cb_canvas& canvas)
{
    paint_arrow_head(canvas, 32.0f, 10.0f, 32.0f, 46.0f, 18.0f, WHITE);
    canvas.paint(rect{26.0f, 44.0f, 38.0f, 56.0f}, WHITE);
}

void draw_arrowdown(cb_canvas& canvas)
{
    paint_arrow_head(canvas, 32.0f, 54.0f, 32.0f, 18.0f, 18.0f, WHITE);
    canvas.paint(rect{26.0f, 8.0f, 38.0f, 20.0f}, WHITE);
}

// Icons that are one lettered sign: a disc (when disc is not CLEAR) with the
// text on it; the gamepad's buttons in their colours, plain and highlighted.
struct lettered_icon {
    // Relative to the content folder, the root used for all of these signs.
    const char* path;
    const char* text;
    uint32_t disc;
    uint32_t ink;
};

// DARK is used by these rows and is set by a call, so its definition must stay above this table in
// the file.
const lettered_icon g_lettered_icons[] = {
    {"icons/question.bmp", "?", rgb(250, 210, 40), INK},
    {"icons/exclamation.bmp", "!", rgb(230, 50, 40), WHITE},
    {"icons/pad_a.bmp", "A", rgb(40, 150, 60), WHITE},
    {"icons/pad_a_h.bmp", "A", rgb(110, 230, 130), WHITE},
    {"icons/pad_y.bmp", "Y", rgb(200, 160, 20), WHITE},
    {"icons/pad_y_h.bmp", "Y", rgb(255, 225, 90), WHITE},
    {"icons/pad_x.bmp", "X", rgb(40, 90, 200), WHITE},
    {"icons/pad_x_h.bmp", "X", rgb(120, 170, 255), WHITE},
    {"icons/pad_b.bmp", "B", rgb(190, 40, 40), WHITE},
    {"icons/pad_b_h.bmp", "B", rgb(255, 120, 110), WHITE},
    {"icons/n0.bmp", "0", DARK, WHITE},
    {"icons/n1.bmp", "1", DARK, WHITE},
    {"icons/n2.bmp", "2", DARK, WHITE},
    {"icons/n3.bmp", "3", DARK, WHITE},
    {"icons/n4.bmp", "4", DARK, WHITE},
    {"icons/n5.bmp", "5", DARK, WHITE},
    {"icons/n6.bmp", "6", DARK, WHITE},
};

const int LETTERED_ICON_SIZE = 64;
const int LETTERED_ICON_PIXELS = 36; // the letters' size

// The portraits fill this by position and all four fields have the same type, so a swapped pair of
// colours compiles without complaint.
struct portrait_look {
    uint32_t background;
    uint32_t skin;
    uint32_t hair;
    uint32_t coat;
};

// Works from back to front in fixed pixels for a canvas of 128 by 128: coat, neck, head, hair.
void draw_portrait(cb_canvas& canvas, const portrait_look& look)
{
    canvas.paint(rect{0.0f, 0.0f, 128.0f, 128.0f}, look.background);
    // The ellipse is centred on the bottom edge with half axes 50 and 40, so only its upper half
    // shows, as shoulders rising to y = 88. The neck ends at 92 and overlaps them.
    canvas.paint([](float x, float y) { return (x - 64) * (x - 64) / 2500.0f + (y - 128) * (y - 128) / 1600.0f < 1.0f; },
                 look.coat);
    canvas.paint(rect{56.0f, 70.0f, 72.0f, 92.0f}, look.skin);
    canvas.paint(circle{64.0f, 56.0f, 24.0f}, look.skin);
    // The hair's circle is 2 pixels larger in radius than the head's and is cut at y = 44, so it
    // caps the head and leaves the face free.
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

void draw_portrait_barman(cb_canvas& canvas)
{
    draw_portrait(canvas, {rgb(110, 80, 50), rgb(214, 176, 146), rgb(30, 30, 30), WHITE});
}

void draw_portrait_tunnick(cb_canvas& canvas)
{
    draw_portrait(canvas, {rgb(60, 90, 90), rgb(206, 168, 136), rgb(140, 140, 140), rgb(70, 96, 58)});
}

void draw_portrait_kovrin(cb_canvas& canvas)
{
    draw_portrait(canvas, {rgb(50, 40, 50), rgb(220, 186, 160), rgb(20, 18, 18), rgb(120, 24, 30)});
}

void draw_portrait_bellhop(cb_canvas& canvas)
{
    draw_portrait(canvas, {rgb(140, 120, 90), rgb(214, 178, 150), rgb(50, 34, 24), rgb(176, 30, 36)});
}

void draw_portrait_hotelguest(cb_canvas& canvas)
{
    draw_portrait(canvas, {rgb(120, 100, 130), rgb(230, 196, 170), rgb(110, 70, 30), rgb(40, 90, 140)});
}

void draw_portrait_vimsel(cb_canvas& canvas)
{
    draw_portrait(canvas, {rgb(150, 170, 200), rgb(240, 206, 184), rgb(230, 200, 90), rgb(222, 190, 40)});
}

void draw_portrait_bruneth(cb_canvas& canvas)
{
    draw_portrait(canvas, {rgb(80, 60, 40), rgb(196, 156, 120), rgb(100, 100, 100), rgb(60, 60, 80)});
}

void draw_portrait_announcer(cb_canvas& canvas)
{
    draw_portrait(canvas, {rgb(30, 30, 40), rgb(226, 190, 160), rgb(70, 40, 20), rgb(20, 20, 20)});
}

void draw_portrait_oszlan(cb_canvas& canvas)
{
    draw_portrait(canvas, {rgb(90, 30, 30), rgb(210, 176, 150), rgb(236, 236, 236), rgb(22, 22, 26)});
}

// A folded front page: a headline bar, a picture and columns of lines.
void draw_portrait_newspaper(cb_canvas& canvas)
{
    canvas.paint(rect{0.0f, 0.0f, 128.0f, 128.0f}, rgb(60, 60, 60));
    canvas.paint(rect{16.0f, 8.0f, 112.0f, 120.0f}, rgb(236, 232, 220));
    canvas.paint(rect{22.0f, 14.0f, 106.0f, 28.0f}, INK);
    canvas.paint(rect{22.0f, 34.0f, 62.0f, 70.0f}, rgb(120, 120, 120));
    // Thirteen lines, 6 pixels apart. Those above y = 72 start at x = 68, right of the picture;
    // from 72 on, below the picture's end at 70, they take the page's full width.
    for (float y = 36.0f; y < 114.0f; y += 6.0f)
        canvas.paint(rect{y < 72.0f ? 68.0f : 22.0f, y, 106.0f, y + 2.0f}, rgb(110, 110, 110));
}

// A poster: a face on a yellowed sheet with a dark band above it.
void draw_portrait_wanted(cb_canvas& canvas)
{
    canvas.paint(rect{0.0f, 0.0f, 128.0f, 128.0f}, rgb(60, 50, 40));
    canvas.paint(rect{14.0f, 6.0f, 114.0f, 122.0f}, rgb(226, 206, 160));
    canvas.paint(rect{22.0f, 12.0f, 106.0f, 26.0f}, rgb(80, 50, 30));
    canvas.paint(circle{64.0f, 66.0f, 22.0f}, rgb(150, 120, 90));
    canvas.paint([](float x, float y) { return (x - 64) * (x - 64) / 1600.0f + (y - 118) * (y - 118) / 600.0f < 1.0f; },
                 rgb(100, 80, 60));
}

struct texture {
    const char* path;
    // One of mm_file_system's root constants, handed to the canvas's write together with the path.
    uint8_t root;
    // Many draw functions use fixed pixel coordinates, so a new size here needs a matching change
    // in the drawing.
    int width;
    int height;
    // Receives a canvas of the row's size already filled with CLEAR, so whatever it does not paint
    // stays transparent.
    draw_function draw;
};

// One entry per file: the menu, the HUD and the in-world buttons share some
// of the icons and portraits.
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
    {"characters/portraits/barman_d.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 128, 128, draw_portrait_barman},
    {"characters/portraits/tunnick_d.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 128, 128, draw_portrait_tunnick},
    {"characters/portraits/kovrim_d.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 128, 128, draw_portrait_kovrin},
    {"characters/portraits/bellhop_d.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 128, 128, draw_portrait_bellhop},
    {"characters/portraits/hotelguest_d.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 128, 128, draw_portrait_hotelguest},
    {"characters/portraits/vimsel_d.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 128, 128, draw_portrait_vimsel},
    {"characters/portraits/bruneth_d.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 128, 128, draw_portrait_bruneth},
    {"characters/portraits/announcer_d.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 128, 128, draw_portrait_announcer},
    {"characters/portraits/oszlan_d.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 128, 128, draw_portrait_oszlan},
    {"characters/portraits/newspaper_d.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 128, 128, draw_portrait_newspaper},
    {"characters/portraits/wanted01_d.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 128, 128, draw_portrait_wanted},
    {"icons/walk.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_walk},
    {"icons/torchoff.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_torchoff},
    {"icons/torchon.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_torchon},
    {"icons/dropper.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_dropper},
    {"icons/nextarrow.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_nextarrow},
    {"icons/nextarrowbloom.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_nextarrowbloom},
    {"icons/resume.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_resume},
    {"icons/restart.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_restart},
    {"icons/menu.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_menu},
    {"icons/menu02.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_menu02},
    {"icons/checkpoint.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_checkpoint},
    {"icons/coincollect.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_coincollect},
    {"icons/call_lift.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_call_lift},
    {"icons/cover.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_cover},
    {"icons/chat.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_chat},
    {"icons/examine.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_examine},
    {"icons/door.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_door},
    {"icons/door_closed.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_door_closed},
    {"icons/hatch_open.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_hatch_open},
    {"icons/hatch_close.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_hatch_close},
    {"icons/lock.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_lock},
    {"icons/lockpick.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_lockpick},
    {"icons/peek.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_peek},
    {"icons/key.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_key},
    {"icons/melee.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_melee},
    {"icons/cycle.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_cycle},
    {"icons/alarm.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_alarm},
    {"icons/repair.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_repair},
    {"icons/valve.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_valve},
    {"icons/novalve.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_novalve},
    {"icons/warning_bar.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 8, draw_warning_bar},
    {"icons/arrowleft.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_arrowleft},
    {"icons/arrowright.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_arrowright},
    {"icons/arrowup.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_arrowup},
    {"icons/arrowdown.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, 64, draw_arrowdown},
};

// ---- The fonts every language shares ----

struct shared_font {
    const char* font_path;
    const char* page_path;
    uint8_t root;
    int pixel_size;
    // Picks which of the two faces is opened and is also passed on to the font's build.
    bool bold;
};

const shared_font g_fonts[] = {
    {"arial.xml", "arial_0.bmp", mm_file_system::ROOT_SYSTEM, 32, false},
    {"fonts/large.fnt", "fonts/large_0.bmp", mm_file_system::ROOT_CONTENT_FOLDER, 64, true},
};

const uint32_t MIDDLE_DOT = 0xb7; // between the words of the title

// The steps depend on each other: open the face, build the glyphs, pack them, check and save. The
// first failure returns false, and the files are saved only once everything before has succeeded.
bool build_font(mm_file_system& files, const shared_font& font, const char* regular_face, const char* bold_face)
{
    std::vector<uint32_t> codes;
    // Printable ASCII, 32 to 126, is 95 characters; with the middle dot the font asks for 96.
    for (uint32_t code = 32; code < 127; ++code)
        codes.push_back(code);
    codes.push_back(MIDDLE_DOT);
    cb_font_face face;
    cb_bitmap_font bitmap;
    if (!face.open({font.bold ? bold_face : regular_face, 0, font.pixel_size, false, false}) ||
        !bitmap.build(face, codes, font.pixel_size, font.bold, false) || !bitmap.pack())
        return false;
    // Two probes, one for the plain letters and one for the character outside ASCII, run before
    // saving so that a face without them produces no files.
    if (!bitmap.find('X') || !bitmap.find(MIDDLE_DOT)) {
        printf("mm_content_builder: %s lacks a character of %s\n", bitmap.face_name.c_str(), font.font_path);
        return false;
    }
    return bitmap.save(files, font.root, mm_string(font.font_path), mm_string(font.page_path));
}

// ---- The menu's music ----

const char* const MUSIC_PATH = "audio/music/jh_music.wav";
// Four chords of this length make a loop of 12 seconds.
const float CHORD_SECONDS = 3.0f;

// A slow minor progression, root an octave down as the bass. Each chord
// swells in and out over its length, so the loop's end meets its start in
// silence.
bool build_music(mm_file_system& files)
{
    // Frequencies in hertz. The root must come first in each row, because the bass is taken from
    // that entry.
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
            // Time restarts at zero with each chord, so the waves jump in phase between chords;
            // the swell is zero there and hides it.
            const float t = float(i) / float(CB_WAV_RATE);
            // Half a sine wave over the chord: 0 at its first sample, 1 in the middle and almost 0
            // at its last.
            const float swell = std::sin(PI * float(i) / float(chord_samples));
            // Half the root's frequency is one octave lower: 110 Hz under the first chord.
            float v = 0.5f * std::sin(2.0f * PI * chord[0] * 0.5f * t);
            // Each note adds its own tone and a faint one an octave above it.
            for (float hz : chord)
                v += 0.3f * std::sin(2.0f * PI * hz * t) + 0.05f * std::sin(4.0f * PI * hz * t);
            // The sum cannot exceed 0.5 + 3 * 0.35 = 1.55, so dividing by 1.6 keeps it below 1.
            // With the factor 0.45 the largest sample is about 14284, well within 16 bits.
            samples.push_back(int16_t(std::lround(v * swell * 0.45f * 32767.0f / 1.6f)));
        }
    }
    return cb_wav_write(files, mm_file_system::ROOT_CONTENT_FOLDER, mm_string(MUSIC_PATH), samples.data(),
                        uint32_t(samples.size()));
}

} // namespace

// count must point to a value the caller has set, since it is only added to. On failure the files
// already written stay in place and remain counted.
bool cb_build_shell_content(mm_file_system& files, const char* regular_face, const char* bold_face, uint32_t* count)
{
    cb_lettering lettering;
    if (!lettering.open(bold_face, 26))
        return false;
    for (const flag& f : g_flags) {
        cb_canvas canvas(FLAG_WIDTH, FLAG_HEIGHT, CLEAR);
        draw_flag(canvas, f);
        // Shifts each letter from lower to upper case, so "pt" is lettered as "PT". The path below
        // keeps the lower-case code and becomes icons/lang_pt.bmp.
        const std::string code = {char(f.code[0] - 'a' + 'A'), char(f.code[1] - 'a' + 'A')};
        if (!lettering.write(canvas, code.c_str(), float(FLAG_WIDTH) / 2.0f, float(FLAG_HEIGHT) / 2.0f, WHITE))
            return false;
        const std::string path = std::string("icons/lang_") + f.code + ".bmp";
        if (!canvas.write(files, mm_file_system::ROOT_CONTENT_FOLDER, mm_string(path.c_str())))
            return false;
        ++*count;
    }
    // A second object, because the signs need larger letters than the flags and the size is fixed
    // when the face is opened.
    cb_lettering signs;
    if (!signs.open(bold_face, LETTERED_ICON_PIXELS))
        return false;
    for (const lettered_icon& icon : g_lettered_icons) {
        // The centre of the square sign for both disc and text; the disc's radius of 29 leaves a
        // margin of 3 pixels.
        const float c = float(LETTERED_ICON_SIZE) / 2.0f;
        cb_canvas canvas(LETTERED_ICON_SIZE, LETTERED_ICON_SIZE, CLEAR);
        if (icon.disc != CLEAR)
            canvas.paint(circle{c, c, c - 3.0f}, icon.disc);
        // The file is written only if the lettering succeeded, so a sign without its text is not
        // saved.
        if (!signs.write(canvas, icon.text, c, c, icon.ink) ||
            !canvas.write(files, mm_file_system::ROOT_CONTENT_FOLDER, mm_string(icon.path)))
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

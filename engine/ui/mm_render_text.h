// mm_render_text: a UTF-8 text laid out into glyph quads, drawn in UI units
// or over the world: every label, text element, marker and typed dialogue
// line goes through it.
//
// Up to four font slots, each a font with a colour and a scale (font pixels
// to output units) and one quad batch drawn with one call. Markup inside the
// text switches slots: "<n>" selects slot n, or slot 0 when n is not a slot
// in use; '<' never shows, and a '<' left open hides the rest of the text.
// A line feed breaks the line and a carriage return takes no room. Lines
// wrap at the last space once wider than max_width and stop after max_lines.
// The block sits on a 3x3 anchor grid: anchor cell (row anchor / 3 from the
// top, column anchor % 3 from the left) lies at the origin, pushed into the
// block by the margins; y grows upwards.
//
// While the process-wide right_to_left is set, every set_text lays lines out
// from the right: the first character of the string is the rightmost.
//
// A character the slot's font lacks prints "mm_render_text: missing glyph %d"
// and shows the font's 'X' instead, or nothing when that is missing too.
//
// The owner fills slots with add_slot before the first set_text. The batches'
// render buffers belong to the context's resource queue; colour changes
// rewrite the vertices and queue them for upload. Main thread only.
#pragma once

#include "engine/core/mm_array.h"
#include "engine/ui/mm_font.h"
#include "engine/gpu/mm_quad_batch.h"
#include "engine/core/mm_string.h"

#include "engine/core/mm_globals.h"

#include <cstdint>

class mm_context;
struct mm_transform;

class mm_render_text {
public:
    enum : uint32_t {
        SLOT_COUNT = 4,
    };

    struct slot {
        mm_font* font = nullptr;
        uint32_t color = 0xffffffffu; // packed RGBA8, red in the low byte
        float scale = 0.0f;
        mm_quad_batch batch;
    };

    // One character of a layout; glyph is null when neither it nor the
    // font's 'X' exists.
    struct item {
        const mm_font::glyph* glyph;
        int slot;
        int code;
        int kerning; // pixels, for (previous code, code)
    };

    struct line {
        int first;
        int count;
        float line_width; // sum of advances x scale, without kerning
    };

    mm_render_text() = default;
    mm_render_text(const mm_render_text&) = delete;
    mm_render_text& operator=(const mm_render_text&) = delete;

    // Fills the next slot; the first slot also sets line_height to the font's
    // line height x scale. Ignored once all four are in use.
    void add_slot(mm_font* font, uint32_t color, float scale);

    // Lays text out; afterwards width, height and the slot batches describe it.
    void set_text(mm_context* context, const mm_string& text);

    // Splits text into items and lines: glyph_counts (SLOT_COUNT entries)
    // receives for each slot the glyphs placed on the kept lines. The line list always holds at least
    // one line; once it passes max_lines the extra line stays, empty, and the
    // remaining items are not placed.
    static void break_lines(const mm_string& text, const slot* slots, int* glyph_counts, int slot_count,
                            float max_width, int max_lines, mm_array<item, 256>* items, mm_array<line, 256>* lines);

    void draw(mm_context* context, const mm_transform& transform);
    // Each slot draws only its first min(its quad count, n) glyphs.
    void draw_partial(mm_context* context, const mm_transform& transform, int n);

    // Every vertex gets alpha over its slot's colour; slot colours stay.
    void set_alpha(mm_context* context, uint8_t alpha);
    // Every vertex gets colour; slot colours stay for the next set_text.
    void set_color(mm_context* context, uint32_t colour);

    // Bytes of the UTF-8 sequence that lead starts: 4 from 0xF0, 3 from 0xE0,
    // 2 from 0x80 (continuation bytes included), else 1.
    static uint32_t sequence_length(uint8_t lead)
    {
        return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0x80 ? 2 : 1;
    }

    float margin_x = 0.0f;
    float margin_y = 0.0f;
    float line_height = 1.0f;
    float line_spacing = 0.0f;
    int anchor = 0;
    float max_width = 100.0f;
    float width = 0.0f;
    float height = 0.0f;
    slot slots[SLOT_COUNT];
    int slot_count = 0;
    int max_lines = 100;

private:
    void layout(mm_context* context, const mm_string& text, bool from_right);
    void fill_colors(mm_context* context, bool keep_slot_colors, uint32_t colour);
    void draw_slots(mm_context* context, const mm_transform& transform, int limit);
};

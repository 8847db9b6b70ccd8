/*
 * Wraps dialogue into self-contained lines, queues them and types the oldest into slot 0 while the
 * same five text elements rotate through the slots. add_line gives each line one entry in queue
 * and one in queue_wrapped, then scrolls; update types the head, drops both heads once it is whole
 * and scrolls for the next. scroll reads the head's flag, so both queues must already start at the
 * line about to be typed. slot_target turns the flags into the heights update glides towards.
 */
#include "game/ui/c_ui_element_vidi_printer.h"

#include "engine/ui/mm_font.h"
#include "engine/ui/mm_render_text.h"
#include "engine/ui/mm_ui_element_text.h"

#include <cstdio>

namespace {

const float LINE_STEP = 0.12f; // between texts, and after a line feed
const float GLIDE_STEP = 0.01f;
const float SCALE = 0.00135f;
const uint32_t GREY = 0xff7f7f7fu;
const uint32_t LIGHT_BLUE = 0xfffce07eu;

// The height of line slot k.
float slot_y(int k)
{
    return (float(k) - 2.5f) * LINE_STEP;
}

// Bytes taken by the first n code points of text, at most its length.
uint32_t bytes_of_code_points(const mm_string& text, int n)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
    uint32_t p = 0;
    // Steps by whole UTF-8 sequences so that no cut falls inside a character: for "é!" n = 1 gives
    // 2 bytes and n = 5 gives 3.
    for (int i = 0; i < n && p < text.length(); ++i)
        p += mm_render_text::sequence_length(bytes[p]);
    return p < text.length() ? p : text.length();
}

void append_tag(mm_string& out, int slot)
{
    char tag[16];
    snprintf(tag, sizeof tag, "<%d>", slot);
    out.append(tag);
}

} // namespace

c_ui_element_vidi_printer::c_ui_element_vidi_printer(float x, float y, float width, float height,
                                                     mm_context* context, mm_font* font_a, mm_font* font_b,
                                                     mm_font* font_c, bool centred)
{
    this->x = x;
    this->y = y;
    this->width = width;
    this->height = height;
    line_height = font_b ? float(font_b->line_height) * SCALE : 0.0f;
    for (int i = 0; i < LINE_COUNT; ++i) {
        mm_ui_element_text* line =
            new mm_ui_element_text(centred ? 0.0f : -width / 2.0f, slot_y(i), width, 0.1f, context, font_b, "");
        line->text.anchor = centred ? 1 : 0;
        line->text.line_height *= 2.3f;
        line->text.slots[0].scale = SCALE;
        // The order of these calls fixes the numbers that markup tags use: 1, 2 and 3, after the
        // constructor's slot 0.
        line->text.add_slot(font_a, 0xffffffffu, SCALE);
        line->text.add_slot(font_b, LIGHT_BLUE, SCALE);
        line->text.add_slot(font_c, 0xffffffffu, SCALE);
        line->set_text(context, "vidi printer");
        lines[i] = line;
        add_child(line);
    }
}

void c_ui_element_vidi_printer::clear(mm_context* context)
{
    for (mm_ui_element_text* line : lines)
        line->set_text(context, "");
    // Emptying the queue ends typing; typed_count and delay can stay, as add_line resets both.
    queue.remove_all();
    queue_wrapped.remove_all();
}

void c_ui_element_vidi_printer::add_line(mm_context* context, const mm_string& text)
{
    // Ends a hurry, and must precede scroll, which multiplies pace into the delay.
    pace = 1;
    for (mm_ui_element_text* line : lines)
        line->text.set_color(context, GREY);

    const mm_render_text& settings = lines[0]->text;
    mm_array<mm_render_text::item, 256> items;
    mm_array<mm_render_text::line, 256> broken;
    int glyph_counts[mm_render_text::SLOT_COUNT];
    mm_render_text::break_lines(text, settings.slots, glyph_counts, settings.slot_count, settings.max_width,
                                settings.max_lines, &items, &broken);

    // Each line carries the markup of its own slots, so that it lays out the
    // same when typed on its own.
    for (uint32_t b = 0; b < broken.count(); ++b) {
        const mm_render_text::line& l = broken[b];
        mm_string out;
        int last = 0;
        // A shorter line starts from slot 0, so it gets a tag only if its one item uses another
        // slot.
        if (l.count >= 2) {
            last = items[uint32_t(l.first)].slot;
            append_tag(out, last);
        }
        for (int i = l.first; i < l.first + l.count; ++i) {
            const mm_render_text::item& it = items[uint32_t(i)];
            if (it.slot != last) {
                last = it.slot;
                append_tag(out, last);
            }
            out.append_utf8(uint32_t(it.code));
        }
        queue.add(out);
        // A line that does not start after a line feed came from wrapping.
        queue_wrapped.add(b > 0 && l.first > 0 && items[uint32_t(l.first - 1)].code != '\n');
    }
    typed_count = 0;
    delay = 0;
    scroll(context);
}

void c_ui_element_vidi_printer::scroll(mm_context* context)
{
    // Saved first because the shift overwrites the last entry. Only pointers move, so the
    // composite's children stay as they are.
    mm_ui_element_text* top = lines[LINE_COUNT - 1];
    for (int k = LINE_COUNT - 1; k > 0; --k)
        lines[k] = lines[k - 1];
    lines[0] = top;
    lines[0]->set_text(context, "");
    for (int k = LINE_COUNT - 1; k > 0; --k)
        wrapped[k] = wrapped[k - 1];
    // Slot 0 takes the next queued line.
    wrapped[0] = queue_wrapped.count() != 0 && queue_wrapped.head()->payload;
    delay = pace * 10;
}

float c_ui_element_vidi_printer::slot_target(int k) const
{
    // Each wrapped line below closes the step under its upper neighbour to
    // one line height.
    float target = slot_y(k);
    // With a line height of 0.05 and only wrapped[0] set, slot 1 drops from -0.18 to -0.25, and
    // every slot above it drops by the same 0.07.
    for (int below = 0; below < k && below < LINE_COUNT - 1; ++below)
        if (wrapped[below])
            target -= LINE_STEP - line_height;
    return target;
}

void c_ui_element_vidi_printer::update(mm_context* context, uintptr_t reserved)
{
    mm_ui_element_composite::update(context, reserved);

    if (queue.count() != 0) {
        if (delay > 0) {
            --delay;
        } else {
            delay = pace;
            const int steps = pace == 0 ? 3 : 1;
            for (int step = 0; step < steps; ++step) {
                ++typed_count;
                mm_list<mm_string>::node* head = queue.head();
                const uint32_t shown = bytes_of_code_points(head->payload, typed_count);
                if (shown < head->payload.length()) {
                    lines[0]->set_text(context, head->payload);
                    lines[0]->shown_count = int(shown);
                    continue;
                }
                // Copied because the text is still needed after its node is removed. Both heads go
                // before scroll runs, or it would take the finished line's flag.
                const mm_string whole = head->payload;
                queue.remove_at(head);
                if (queue_wrapped.count() != 0)
                    queue_wrapped.remove_at(queue_wrapped.head());
                typed_count = 0;
                lines[0]->set_text(context, whole);
                if (queue.count() != 0)
                    scroll(context);
                // Drops the fast pace's remaining steps: the queue may now be empty, and the loop
                // reads its head unchecked.
                break;
            }
        }
    }

    for (int k = 0; k < LINE_COUNT; ++k) {
        const float target = slot_target(k);
        // Only rises glide, about twelve updates for 0.12; a line above its target, such as the
        // one brought round from the top, drops there at once.
        if (lines[k]->y < target - GLIDE_STEP)
            lines[k]->y += GLIDE_STEP;
        else
            lines[k]->y = target;
    }
}

// c_ui_element_vidi_printer: the five-line box that types dialogue lines out
// character by character and scrolls them up.
//
// add_line greys what is shown, wraps the new text at the box's width into
// lines (each line starting with the markup of its font slots, so it can be
// laid out on its own) and queues them, then scrolls: the lines move up one
// slot, the top one comes round to the bottom, emptied, and typing waits 10
// steps. Each update then shows one more character of the oldest queued line
// every second step (pace 1) or three every step (pace 0, the owner's
// hurry); a finished line leaves the queue and, when more wait, the lines
// scroll again. Every update also glides each line up towards its slot's
// height by 0.01 a step. The characters shown are counted in bytes of the
// line's text, markup included.
//
// Slot heights: the bottom slot stands at -0.3; each slot above it stands
// one line height (font B's, at the printer's scale) above the one below
// when the lower line continues it by wrapping, else 0.12 above (a new
// text, or a line after a line feed).
//
// Slot 0 of `lines` is the newest line at the bottom. The lines are also the
// composite's children, so the composite owns and deletes them; `queue`
// holds the waiting line texts, oldest first. In each line's text the
// markup <1> selects font A, <2> font B in light blue and <3> font C; plain
// text uses font B in white. Fonts belong to the owner. Main thread only.
#pragma once

#include "engine/core/mm_list.h"
#include "engine/core/mm_string.h"
#include "engine/ui/mm_ui_element_composite.h"

class mm_font;
class mm_ui_element_text;

class c_ui_element_vidi_printer : public mm_ui_element_composite {
public:
    enum : int {
        LINE_COUNT = 5,
    };

    // centred: lines centred in the box, else from its left edge.
    c_ui_element_vidi_printer(float x, float y, float width, float height, mm_context* context, mm_font* font_a,
                              mm_font* font_b, mm_font* font_c, bool centred);
    ~c_ui_element_vidi_printer() override = default;

    void clear(mm_context* context);
    void add_line(mm_context* context, const mm_string& text);
    // True while queued text is still being typed.
    bool is_typing() const { return queue.count() != 0; }

    void update(mm_context* context, uintptr_t reserved) override;
    // The height slot k glides to.
    float slot_target(int k) const;

    mm_ui_element_text* lines[LINE_COUNT];
    // wrapped[k]: the line in slot k continues the line above it by wrapping.
    bool wrapped[LINE_COUNT] = {};
    mm_list<mm_string> queue;
    // One entry per queued line: true when it continues the line before it
    // by wrapping.
    mm_list<bool> queue_wrapped;
    float line_height = 0.0f; // of font B at the printer's scale
    int typed_count = 0;
    int delay = 0; // update steps to wait
    int pace = 1; // 1 normal, 0 fast

private:
    void scroll(mm_context* context);
};

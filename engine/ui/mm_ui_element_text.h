// mm_ui_element_text: a block of marked-up text centred on the element,
// wrapped at the element's width, white at scale 0.0012 in one font slot
// (owners may add slots and recolour).
//
// char_count is the number of UTF-8 code points of the last text set, markup
// and line feeds included; shown_count limits how many glyphs each font slot
// draws and equals char_count after set_text, until a typing effect lowers
// it. The font belongs to the owner; the text's buffers to the context's
// resource queue. Main thread only.
#pragma once

#include "engine/ui/mm_render_text.h"
#include "engine/ui/mm_ui_element.h"

class mm_font;

class mm_ui_element_text : public mm_ui_element {
public:
    mm_ui_element_text(float x, float y, float width, float height, mm_context* context, mm_font* font,
                       const mm_string& text);
    ~mm_ui_element_text() override = default;

    void set_text(mm_context* context, const mm_string& text);

    void draw(mm_context* context, mm_transform& transform) override;

    // Code points by their lead bytes, stopping at the end of the text.
    static int count_code_points(const mm_string& text);

    mm_render_text text;
    int char_count = 0;
    int shown_count = 0;
};

/*
 * Shows a text whole or in part. set_text refreshes both counts, and draw compares them to choose
 * between the full and the partial call.
 */
#include "engine/ui/mm_ui_element_text.h"

mm_ui_element_text::mm_ui_element_text(float x, float y, float width, float height, mm_context* context,
                                       mm_font* font, const mm_string& initial)
{
    this->x = x;
    this->y = y;
    this->width = width;
    this->height = height;
    text.add_slot(font, 0xffffffffu, 0.0012f);
    text.anchor = 4;
    text.max_width = width;
    set_text(context, initial);
}

void mm_ui_element_text::set_text(mm_context* context, const mm_string& value)
{
    text.set_text(context, value);
    char_count = count_code_points(value);
    // Every new text starts fully shown, so a typing effect must lower shown_count after this
    // call.
    shown_count = char_count;
}

void mm_ui_element_text::draw(mm_context* context, mm_transform& transform)
{
    if (shown_count >= char_count)
        text.draw(context, transform);
    else
        text.draw_partial(context, transform, shown_count);
}

int mm_ui_element_text::count_code_points(const mm_string& value)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(value.data());
    int count = 0;
    // Steps by the length each lead byte gives: a one-byte letter followed by a two-byte one moves
    // p through 0, 1 and 3, and counts 2.
    for (uint32_t p = 0; p < value.length(); p += mm_render_text::sequence_length(bytes[p]))
        ++count;
    return count;
}

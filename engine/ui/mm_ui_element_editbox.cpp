#include "engine/ui/mm_ui_element_editbox.h"

#include "engine/core/mm_globals.h"
#include "engine/math/mm_transform.h"
#include "engine/ui/mm_ui_widget.h"

#include <vector>

namespace {

// Key codes of the window system.
enum : int {
    KEY_ENTER = 257,
    KEY_BACKSPACE = 259,
    KEY_DELETE = 261,
};

// The label keeps this far in from either side of the box.
const float LABEL_MARGIN = 0.004f;

} // namespace

mm_ui_element_editbox::mm_ui_element_editbox(float x, float y, float width, float height, mm_context* context,
                                             mm_material* material, mm_font* font, const mm_string& text)
    : value(text)
{
    this->x = x;
    this->y = y;
    this->width = width;
    this->height = height;
    mm_ui_init_rect(context, quad, material, width, height, UNFOCUSED_COLOR);
    label.add_slot(font, 0xffffffffu, 0.0012f);
    label.anchor = 4;
    layout(context);
}

void mm_ui_element_editbox::set_text(mm_context* context, const mm_string& text)
{
    value = text;
    layout(context);
}

void mm_ui_element_editbox::layout(mm_context* context)
{
    label.set_text(context, value);
    label_x = 0.0f;
    shown_from = 0;
    const float room = width - 2.0f * LABEL_MARGIN;
    if (label.width <= room)
        return;
    // Too wide: the end of the value shows, as many whole characters as fit,
    // against the side where typing goes on (the right, or the left while
    // text runs right to left). The tail's width falls as characters drop
    // from its front, so the first that fits is found by halving.
    std::vector<uint32_t> starts; // of the characters after the first
    for (uint32_t i = 1; i < value.length(); ++i)
        if ((uint8_t(value.data()[i]) & 0xc0u) != 0x80u)
            starts.push_back(i);
    if (starts.empty())
        return;
    auto lay_tail = [&](uint32_t from) {
        mm_string tail;
        tail.append(value.data() + from, value.length() - from);
        label.set_text(context, tail);
    };
    size_t low = 0; // the last character is shown even when it alone is too wide
    size_t high = starts.size() - 1;
    while (low < high) {
        const size_t middle = (low + high) / 2;
        lay_tail(starts[middle]);
        if (label.width <= room)
            high = middle;
        else
            low = middle + 1;
    }
    shown_from = starts[low];
    lay_tail(shown_from);
    const float shift = (room - label.width) / 2.0f;
    label_x = right_to_left ? -shift : shift;
}

void mm_ui_element_editbox::draw(mm_context* context, mm_transform& transform)
{
    quad.draw(context, transform);
    mm_transform at = transform;
    at.position.x += label_x;
    label.draw(context, at);
}

bool mm_ui_element_editbox::on_mouse_press(mm_context* context, mm_paged_array<int>* events, float x, float y)
{
    if (focused) {
        focused = false;
        mm_ui_recolor(context, quad, UNFOCUSED_COLOR);
        return false;
    }
    if (!mm_ui_point_inside(x, y, width / 2.0f, height / 2.0f))
        return false;
    focused = true;
    mm_ui_recolor(context, quad, FOCUSED_COLOR);
    return true;
}

bool mm_ui_element_editbox::on_key(mm_context* context, mm_paged_array<int>* events, int key, int action)
{
    if (action != 1 || !focused)
        return false;
    if ((key == KEY_BACKSPACE || key == KEY_DELETE) && value.length() > 0) {
        value.pop_back();
        layout(context);
    } else if (key == KEY_ENTER) {
        value.push_back('\n');
        layout(context);
    }
    return true;
}

void mm_ui_element_editbox::on_char(mm_context* context, mm_paged_array<int>* events, uint32_t character)
{
    if (!focused)
        return;
    value.push_back(char(character));
    layout(context);
}

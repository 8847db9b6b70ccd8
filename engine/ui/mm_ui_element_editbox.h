// mm_ui_element_editbox: a one-line text field.
//
// A click inside focuses it (light violet); while focused any click, inside
// or not, takes the focus away (dark grey) without consuming the click.
// While focused, typed characters are appended one byte each, Backspace or
// Delete removes the last byte, Enter appends a line feed, and every key
// pressed is consumed. The label shows value, white at scale 0.0012,
// centred when it fits the box; of a wider one it shows the end, as many
// whole characters as fit, against the box's right side (left while text
// runs right to left), so the label never leaves the box and what is typed
// stays in view.
//
// value is the box's own string; buffers belong to the context's resource
// queue, material and font to the owner. Main thread only.
#pragma once

#include "engine/gpu/mm_quad.h"
#include "engine/ui/mm_render_text.h"
#include "engine/core/mm_string.h"
#include "engine/ui/mm_ui_element.h"

class mm_font;
class mm_material;

class mm_ui_element_editbox : public mm_ui_element {
public:
    enum : uint32_t {
        UNFOCUSED_COLOR = 0xff3f3f3fu,
        FOCUSED_COLOR = 0xffc07fc0u,
    };

    mm_ui_element_editbox(float x, float y, float width, float height, mm_context* context, mm_material* material,
                          mm_font* font, const mm_string& text);
    ~mm_ui_element_editbox() override = default;

    void set_text(mm_context* context, const mm_string& text);

    void draw(mm_context* context, mm_transform& transform) override;
    bool on_mouse_press(mm_context* context, mm_paged_array<int>* events, float x, float y) override;
    bool on_key(mm_context* context, mm_paged_array<int>* events, int key, int action) override;
    void on_char(mm_context* context, mm_paged_array<int>* events, uint32_t character) override;

    mm_quad quad;
    mm_render_text label;
    mm_string value;
    bool focused = false;
    // Where the label's centre is drawn, from the box's centre.
    float label_x = 0.0f;
    // The byte of value the label starts at (0 unless value is too wide).
    uint32_t shown_from = 0;

private:
    void layout(mm_context* context);
};

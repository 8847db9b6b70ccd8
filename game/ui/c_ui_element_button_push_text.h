// c_ui_element_button_push_text: a menu entry: a text label with an
// underline below it, some two fifths of the button wide or, under a longer
// label, a little wider than the label (never wider than the button).
//
// It behaves as a push button (mm_ui_element_button_push): the underline
// turns pressed_color while pressed, a press posts press_event and the
// release posts click_event, here wherever the release happens. Mouse
// presses are taken, the underline drawn and the button offered for gamepad
// focus only while both `enabled` and `available` are set; the label is
// always drawn, and the owner greys it through label.set_color. Keys and
// gamepad presses act as on a push button whatever the flags.
//
// Buffers belong to the context's resource queue, material and font to the
// owner. Main thread only.
#pragma once

#include "engine/gpu/mm_quad.h"
#include "engine/ui/mm_render_text.h"
#include "engine/ui/mm_ui_element.h"

class mm_font;

class c_ui_element_button_push_text : public mm_ui_element {
public:
    // UI units per font pixel of a label, unless the owner gives another.
    static constexpr float LABEL_SCALE = 0.0012f;

    c_ui_element_button_push_text(float x, float y, float width, float height, mm_context* context,
                                  mm_material* underline_material, mm_font* font, const mm_string& label_text,
                                  int press_event, int click_event, float label_scale = LABEL_SCALE);
    ~c_ui_element_button_push_text() override = default;

    void draw(mm_context* context, mm_transform& transform) override;
    bool on_mouse_press(mm_context* context, mm_paged_array<int>* events, float x, float y) override;
    bool on_mouse_release(mm_context* context, mm_paged_array<int>* events, float x, float y) override;
    bool on_key(mm_context* context, mm_paged_array<int>* events, int key, int action) override;
    void collect_buttons(float x, float y, float local_x, float local_y, mm_paged_array<mm_ui_button_position*>* list,
                         mm_ui_element_composite* root_composite) override;
    void gamepad_press(mm_context* context, mm_paged_array<int>* events) override;
    void gamepad_release(mm_context* context, mm_paged_array<int>* events) override;

    mm_quad quad; // the underline
    mm_render_text label;
    bool pressed = false;
    int press_event;
    int click_event;
    int hot_key = 0;
    uint32_t pressed_color = 0xff00ffffu;
    uint32_t normal_color = 0xffffffffu;
    bool enabled = true;
    bool available = true;

private:
    bool active() const { return enabled && available; }
    void press(mm_context* context, mm_paged_array<int>* events);
    void release(mm_context* context, mm_paged_array<int>* events);
};

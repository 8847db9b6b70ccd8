// mm_ui_element_button_push: a push button with a text label.
//
// A press over it (or its hot key going down, or a gamepad press) turns the
// face pressed_color and posts press_event; the release turns it back to
// normal_color and posts click_event. A mouse release posts the click only
// over the button, so dragging off cancels the click, but any release while
// pressed is taken. The hot key never consumes the key, so other elements
// see it too; a hot key of 0 matches nothing. Gamepad press and release act
// whatever the button's state.
//
// The label is centred on the button, white at scale 0.0012. Buffers belong
// to the context's resource queue, material and font to the owner. Main
// thread only.
#pragma once

#include "engine/gpu/mm_quad.h"
#include "engine/core/mm_string.h"
#include "engine/ui/mm_render_text.h"
#include "engine/ui/mm_ui_element.h"

class mm_font;
class mm_material;

class mm_ui_element_button_push : public mm_ui_element {
public:
    mm_ui_element_button_push(float x, float y, float width, float height, mm_context* context,
                              mm_material* material, mm_font* font, const mm_string& label, int press_event,
                              int click_event);
    ~mm_ui_element_button_push() override = default;

    void draw(mm_context* context, mm_transform& transform) override;
    bool on_mouse_press(mm_context* context, mm_paged_array<int>* events, float x, float y) override;
    bool on_mouse_release(mm_context* context, mm_paged_array<int>* events, float x, float y) override;
    bool on_key(mm_context* context, mm_paged_array<int>* events, int key, int action) override;
    void collect_buttons(float x, float y, float local_x, float local_y, mm_paged_array<mm_ui_button_position*>* list,
                         mm_ui_element_composite* root_composite) override;
    void gamepad_press(mm_context* context, mm_paged_array<int>* events) override;
    void gamepad_release(mm_context* context, mm_paged_array<int>* events) override;

    mm_quad quad;
    mm_render_text label;
    mm_string text; // the label as given, for finding the button by it
    bool pressed = false;
    int press_event;
    int click_event;
    int hot_key = 0;
    uint32_t pressed_color = 0xff00ffffu; // opaque yellow
    uint32_t normal_color = 0xffffffffu;

protected:
    void press(mm_context* context, mm_paged_array<int>* events);
    void release(mm_context* context, mm_paged_array<int>* events, bool click);
};

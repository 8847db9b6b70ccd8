// c_ui_element_button_push_image: a HUD push button drawn as one image.
//
// Its hit area is hit_scale times the drawn size (twice by default). A press
// there turns the image pressed_color and posts press_event (0 unless the
// owner sets it); the release, wherever it happens, turns it back and posts
// click_event. The hot key does the same going down and up, never consuming
// the key; gamepad press and release act whatever the state.
//
// Buffers belong to the context's resource queue, the material to the
// owner. Main thread only.
#pragma once

#include "engine/gpu/mm_quad.h"
#include "engine/ui/mm_ui_element.h"

class c_ui_element_button_push_image : public mm_ui_element {
public:
    c_ui_element_button_push_image(float x, float y, float width, float height, mm_context* context,
                                   mm_material* material, int click_event);
    ~c_ui_element_button_push_image() override = default;

    void draw(mm_context* context, mm_transform& transform) override;
    bool on_mouse_press(mm_context* context, mm_paged_array<int>* events, float x, float y) override;
    bool on_mouse_release(mm_context* context, mm_paged_array<int>* events, float x, float y) override;
    bool on_key(mm_context* context, mm_paged_array<int>* events, int key, int action) override;
    void collect_buttons(float x, float y, float local_x, float local_y, mm_paged_array<mm_ui_button_position*>* list,
                         mm_ui_element_composite* root_composite) override;
    void gamepad_press(mm_context* context, mm_paged_array<int>* events) override;
    void gamepad_release(mm_context* context, mm_paged_array<int>* events) override;

    mm_quad quad;
    bool pressed = false;
    int press_event = 0;
    int click_event;
    int hot_key = 0;
    uint32_t pressed_color = 0xff00ffffu;
    uint32_t normal_color = 0xffffffffu;
    float hit_scale = 2.0f;

private:
    void press(mm_context* context, mm_paged_array<int>* events);
    void release(mm_context* context, mm_paged_array<int>* events);
};

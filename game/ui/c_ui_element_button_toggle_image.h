// c_ui_element_button_toggle_image: a HUD toggle drawn as one of two images,
// the off image while off and the on image while on.
//
// Its hit area is twice the drawn size each way (-width <= x <= width,
// -height < y < height). A press there or a gamepad press flips it and posts
// on_event or off_event for the new state; its hot key going down turns it
// on and coming up turns it off, posting only when that changes the state,
// and never consumes the key. Writing `on` changes it without an event. The
// images are never recoloured.
//
// Buffers belong to the context's resource queue, materials to the owner.
// Main thread only.
#pragma once

#include "engine/gpu/mm_quad.h"
#include "engine/ui/mm_ui_element.h"

class c_ui_element_button_toggle_image : public mm_ui_element {
public:
    c_ui_element_button_toggle_image(float x, float y, float width, float height, mm_context* context,
                                     mm_material* off_material, mm_material* on_material, int on_event,
                                     int off_event);
    ~c_ui_element_button_toggle_image() override = default;

    void draw(mm_context* context, mm_transform& transform) override;
    bool on_mouse_press(mm_context* context, mm_paged_array<int>* events, float x, float y) override;
    bool on_mouse_release(mm_context* context, mm_paged_array<int>* events, float x, float y) override;
    bool on_key(mm_context* context, mm_paged_array<int>* events, int key, int action) override;
    void collect_buttons(float x, float y, float local_x, float local_y, mm_paged_array<mm_ui_button_position*>* list,
                         mm_ui_element_composite* root_composite) override;
    void gamepad_press(mm_context* context, mm_paged_array<int>* events) override;
    void gamepad_release(mm_context* context, mm_paged_array<int>* events) override;

    mm_quad off_image;
    mm_quad on_image;
    int off_event;
    int on_event;
    bool on = false;
    bool pressed = false;
    int hot_key = 0;

private:
    void flip(mm_paged_array<int>* events);
};

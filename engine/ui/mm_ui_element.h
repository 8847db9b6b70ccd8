// mm_ui_element: the base of every UI element (buttons, toggles, sliders,
// text, images, lines, highlights, composites and the UI root).
//
// Positions and sizes are UI units: the window's shorter side spans 2.0, y
// grows upwards. An element's centre is (x, y) from its anchor point, one of
// the nine cells of its parent's 3x3 grid (anchor_offset); width and height
// are its extent for hit tests and for the anchors of its own children.
// Mouse positions reach an element relative to its own centre. Elements
// never call into the game: they post integer ids into the root's event
// queue (events->add(id)), which the owning state reads in its update.
//
// Every base operation does nothing and handles nothing. Elements are owned
// by their composite (the root for top-level ones) and deleted through the
// virtual destructor. Main thread only.
#pragma once

#include "engine/core/mm_paged_array.h"

#include <cstdint>

class mm_context;
class mm_ui_element_composite;
struct mm_transform;
struct mm_ui_button_position;

class mm_ui_element {
public:
    mm_ui_element() = default;
    virtual ~mm_ui_element() = default;
    mm_ui_element(const mm_ui_element&) = delete;
    mm_ui_element& operator=(const mm_ui_element&) = delete;

    // reserved is passed along by callers and read by no element.
    virtual void update(mm_context* context, uintptr_t reserved) {}
    // transform's position is the element's centre in UI space.
    virtual void draw(mm_context* context, mm_transform& transform) {}
    virtual bool on_mouse_press(mm_context* context, mm_paged_array<int>* events, float x, float y) { return false; }
    virtual bool on_mouse_release(mm_context* context, mm_paged_array<int>* events, float x, float y) { return false; }
    virtual bool on_mouse_move(mm_context* context, mm_paged_array<int>* events, float x, float y, float dx, float dy)
    {
        return false;
    }
    // action 1 press, 0 release.
    virtual bool on_key(mm_context* context, mm_paged_array<int>* events, int key, int action) { return false; }
    virtual void on_char(mm_context* context, mm_paged_array<int>* events, uint32_t character) {}
    // (x, y): the centre from where the walk started; (local_x, local_y): the
    // centre from root_composite's centre.
    virtual void collect_buttons(float x, float y, float local_x, float local_y,
                                 mm_paged_array<mm_ui_button_position*>* list, mm_ui_element_composite* root_composite)
    {
    }
    virtual void gamepad_press(mm_context* context, mm_paged_array<int>* events) {}
    virtual void gamepad_release(mm_context* context, mm_paged_array<int>* events) {}

    // The offset of anchor's point from the centre of a parent of
    // parent_width by parent_height; (0, 0) for an anchor outside 0..8.
    static void anchor_offset(int anchor, float parent_width, float parent_height, float* offset_x,
                              float* offset_y);

    int anchor = 4;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool visible = true;
};

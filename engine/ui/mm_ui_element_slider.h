// mm_ui_element_slider: a horizontal slider with a value from 0 to 1.
//
// A press on it starts a drag; each mouse move while dragging changes the
// value by 2 x dx / width, clamps it to 0..1 and posts change_event, even
// when the value did not change; moves are never consumed. The states pass
// dx as the cursor's pixel motion over the window's shorter side, so 2 x dx
// is the motion in UI units and the knob follows the cursor. The release ends
// the drag and posts nothing. value may also be written by the owner; the
// knob is placed from it at every draw, its centre running from the track's
// left end (0) to its right end (1).
//
// With s = min(width, height) / 2 the track runs from s - width/2 to
// width/2 - s with half-width s/5, and the knob is s square. Buffers belong
// to the context's resource queue, the material to the owner. Main thread
// only.
#pragma once

#include "engine/gpu/mm_quad.h"
#include "engine/ui/mm_ui_element.h"

class mm_material;

class mm_ui_element_slider : public mm_ui_element {
public:
    mm_ui_element_slider(float x, float y, float width, float height, mm_context* context, mm_material* material,
                         int change_event);
    ~mm_ui_element_slider() override = default;

    void draw(mm_context* context, mm_transform& transform) override;
    bool on_mouse_press(mm_context* context, mm_paged_array<int>* events, float x, float y) override;
    bool on_mouse_release(mm_context* context, mm_paged_array<int>* events, float x, float y) override;
    bool on_mouse_move(mm_context* context, mm_paged_array<int>* events, float x, float y, float dx,
                       float dy) override;

    mm_quad track;
    mm_quad knob;
    float value = 0.0f;
    bool dragging = false;
    int change_event;

private:
    float half_side() const;
};

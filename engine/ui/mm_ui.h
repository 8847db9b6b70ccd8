// mm_ui: the UI root that every screen state owns by value: a composite of
// the screen's elements with its own orthographic camera and the UI event
// queue.
//
// Each frame draw fits the root to the window: the shorter side spans 2.0
// units, so width or height grows with the window's aspect (a window with a
// side of 0 keeps the last fit, 2 x 2 at first). Mouse clicks arrive in
// window pixels and are turned into root units with the sizes of the last
// draw. Elements post ids into events; the state empties it with
// dispatch_ui_events in its update, in posting order.
//
// The root owns its children (through the composite), its camera and the
// queue; it is destroyed queue first, then camera, then children. Only draw
// makes GL calls. Main thread only.
#pragma once

#include "engine/gpu/mm_camera_orthographic.h"
#include "engine/core/mm_paged_array.h"
#include "engine/ui/mm_ui_element_composite.h"

class mm_ui : public mm_ui_element_composite {
public:
    mm_ui();

    using mm_ui_element_composite::collect_buttons;
    using mm_ui_element_composite::draw;

    // fit, depth test off, then every visible child.
    void draw(mm_context* context);
    // Sizes the root and its camera to the context's window and makes the
    // camera current (updated with the context's aspect; a material bound
    // against another camera is unbound so that the next bind uses this one).
    void fit(mm_context* context);
    // x, y: the cursor in window pixels, y downwards. Action 1 is a press,
    // 0 a release; any other action reaches no element and returns false.
    bool on_mouse_button(mm_context* context, int action, int x, int y);
    // x, y: the cursor in window pixels; dx, dy: its motion in pixels,
    // measured against the shorter window side. The states' move path keeps
    // y as it comes (not flipped as clicks are). Nothing while the frame
    // buffer has no size (a minimised window).
    bool on_cursor_move(mm_context* context, int dx, int dy, int x, int y);
    // The root's collect_buttons starting from 0 in both pairs.
    void collect_buttons(mm_paged_array<mm_ui_button_position*>* list, mm_ui_element_composite* root_composite);

    mm_camera_orthographic camera;
    mm_paged_array<int> events;
};

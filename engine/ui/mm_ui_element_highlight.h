// mm_ui_element_highlight: the pulsing frame around the control that has the
// gamepad focus.
//
// move_to puts it over an element, at the position a collect_buttons walk
// recorded for that element relative to the walk's root composite. pulse,
// called once per update step, sets the alpha of every vertex to
// (cos(0.1 x pulses) x 0.25 + 0.75) x 255, a period of about 63 steps between
// 127 and 255.
//
// target is not owned. Main thread only.
#pragma once

#include "engine/ui/mm_ui_element_graphic.h"

struct mm_ui_button_position;

class mm_ui_element_highlight : public mm_ui_element_graphic {
public:
    // Placed at target's x and y.
    mm_ui_element_highlight(float width, float height, mm_ui_element* target, mm_context* context,
                            mm_material* material);
    ~mm_ui_element_highlight() override = default;

    // The last record of list naming element gives the position; none
    // leaves it where it is.
    void move_to(mm_ui_element* element, mm_paged_array<mm_ui_button_position*>* list);
    void pulse(mm_context* context);

    int pulse_count = 0;
    mm_ui_element* target;
};

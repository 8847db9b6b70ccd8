// mm_ui_button_position: what a button appends to the list of a
// collect_buttons walk (gamepad navigation): the button and its centre, once
// from where the walk started and once from the root composite the walk
// names.
//
// Each record is allocated by the button that appends it; whoever called
// collect_buttons owns the list and deletes the records.
#pragma once

class mm_ui_element;

struct mm_ui_button_position {
    mm_ui_element* element;
    float x;
    float y;
    float local_x;
    float local_y;
};

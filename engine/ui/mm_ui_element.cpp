#include "engine/ui/mm_ui_element.h"

void mm_ui_element::anchor_offset(int anchor, float parent_width, float parent_height, float* offset_x,
                                  float* offset_y)
{
    // Column anchor % 3 runs left to right, row anchor / 3 top to bottom.
    static const float COLUMN_SIDE[3] = {-0.5f, 0.0f, 0.5f};
    static const float ROW_SIDE[3] = {0.5f, 0.0f, -0.5f};
    if (anchor < 0 || anchor > 8) {
        *offset_x = 0.0f;
        *offset_y = 0.0f;
        return;
    }
    *offset_x = COLUMN_SIDE[anchor % 3] * parent_width;
    *offset_y = ROW_SIDE[anchor / 3] * parent_height;
}

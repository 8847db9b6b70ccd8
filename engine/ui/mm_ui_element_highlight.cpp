/*
 * Keeps a frame over a chosen element. move_to changes only the target and position, pulse only
 * the vertex colours, and the inherited draw shows the result, so the two can be called in either
 * order.
 */
#include "engine/ui/mm_ui_element_highlight.h"

#include "engine/ui/mm_ui_button_position.h"
#include "engine/ui/mm_ui_widget.h"

#include <cmath>

mm_ui_element_highlight::mm_ui_element_highlight(float width, float height, mm_ui_element* target,
                                                 mm_context* context, mm_material* material)
    : mm_ui_element_graphic(target ? target->x : 0.0f, target ? target->y : 0.0f, width, height, context, material),
      target(target)
{
}

void mm_ui_element_highlight::move_to(mm_ui_element* element, mm_paged_array<mm_ui_button_position*>* list)
{
    target = element;
    for (uint32_t i = 0; i < list->count(); ++i) {
        const mm_ui_button_position* record = (*list)[i];
        if (record->element == element) {
            x = record->local_x;
            y = record->local_y;
        }
    }
}

void mm_ui_element_highlight::pulse(mm_context* context)
{
    ++pulse_count;
    // The first pulse has pulse_count 1: cos(0.1) is about 0.995, which truncates to 254. The
    // factor stays within 0.5 to 1, so the alpha fits its byte.
    const uint32_t alpha = uint32_t((cosf(0.1f * float(pulse_count)) * 0.25f + 0.75f) * 255.0f);
    mm_ui_recolor(context, quad, alpha << 24 | 0xffffffu);
}

/*
 * Projects a world point to the HUD each step and resizes one quad there, its size carrying both
 * fade and pulse, so draw only has to submit it.
 */
#include "game/ui/c_ui_element_move_order.h"

#include "engine/gpu/mm_camera_perspective.h"
#include "engine/app/mm_context.h"
#include "engine/ui/mm_ui_widget.h"

#include <cmath>

c_ui_element_move_order::c_ui_element_move_order(mm_context* context, mm_material* material)
{
    width = 0.12f;
    height = 0.12f;
    // Sized by the first update; nothing shows before it.
    mm_ui_init_rect(context, quad, material, 0.0f, 0.0f, 0xffffffffu);
}

void c_ui_element_move_order::update_position(mm_context* context, const mm_camera_perspective& camera)
{
    if (!active)
        return;
    if (fading_out)
        fade = fade - 0.03f < 0.0f ? 0.0f : fade - 0.03f;
    else
        fade = fade + 0.03f > 1.0f ? 1.0f : fade + 0.03f;
    float sx = 0.0f;
    float sy = 0.0f;
    camera.project(target, context->aspect, sx, sy);
    // HUD x runs from -aspect to aspect, hence the scaling.
    x = context->aspect * sx;
    y = sy + 0.05f;
    ++pulse_count;
    // k swings between 0.58 and 0.62 about every 126 steps; at full fade a side averages 0.072.
    const float k = sinf(float(pulse_count) / 20.0f) * 0.02f + 0.6f;
    mm_ui_set_rect(context, quad, width * k * fade, height * k * fade, 0xffffffffu);
}

void c_ui_element_move_order::draw(mm_context* context, mm_transform& transform)
{
    if (active)
        quad.draw(context, transform);
}

/*
 * Maps the window's pixels onto a UI plane whose size does not depend on resolution, and sends
 * drawing and pointer input through the composite it derives from. Drawing fits the plane first,
 * and the pointer handlers scale by the width and height that fit left behind, so input lands on
 * the layout last drawn. The handlers pass the root's own event queue down the tree, where
 * elements post their ids.
 */
#include "engine/ui/mm_ui.h"

#include "engine/app/mm_context.h"
#include "engine/gpu/mm_material.h"
#include "engine/math/mm_transform.h"

#include <GL/glew.h>

#include <algorithm>

mm_ui::mm_ui()
{
    width = 2.0f;
    height = 2.0f;
    camera.position = {0.0f, 0.0f, -4.0f};
}

void mm_ui::fit(mm_context* context)
{
    // A minimised window reports a side of 0: nothing to fit to.
    if (context->window_width && context->window_height) {
        const float w = float(context->window_width);
        const float h = float(context->window_height);
        // Both sides restart at 2, or a window turned from landscape to portrait would keep its
        // old widened side.
        width = 2.0f;
        height = 2.0f;
        // A 1920 x 1080 window gives a width of 3.56 and a height of 2; 1080 x 1920 swaps them,
        // and a square one stays 2 x 2.
        if (h < w)
            width = w / h * 2.0f;
        else
            height = h / w * 2.0f;
    }
    camera.left = -width / 2.0f;
    camera.right = width / 2.0f;
    camera.bottom = -height / 2.0f;
    camera.top = height / 2.0f;
    if (context->current_camera != &camera) {
        context->current_camera = &camera;
        camera.update(context->aspect);
        if (context->current_material) {
            context->current_material->unbind();
            context->current_material = nullptr;
        }
    }
}

void mm_ui::draw(mm_context* context)
{
    // Must come before the children are drawn, since their anchor offsets are fractions of this
    // width and height.
    fit(context);
    glDisable(GL_DEPTH_TEST);
    mm_transform transform;
    mm_ui_element_composite::draw(context, transform);
}

bool mm_ui::on_mouse_button(mm_context* context, int action, int x, int y)
{
    // The cursor comes in window pixels; the frame buffer may be larger
    // (high-density screens), so the window's size places it.
    if ((action != 0 && action != 1) || !context->window_width || !context->window_height)
        return false;
    // In a 1920 x 1080 window with width 3.56, a click at (1440, 270) becomes (0.25 * 3.56, 0.25 *
    // 2), or (0.89, 0.5), from the centre.
    const float ux = (float(x) / float(context->window_width) - 0.5f) * width;
    const float uy = (0.5f - float(y) / float(context->window_height)) * height;
    if (action == 1)
        return on_mouse_press(context, &events, ux, uy);
    return on_mouse_release(context, &events, ux, uy);
}

bool mm_ui::on_cursor_move(mm_context* context, int dx, int dy, int x, int y)
{
    const uint32_t window_width = context->window_width;
    const uint32_t window_height = context->window_height;
    if (!window_width || !window_height)
        return false;
    const float ux = (float(x) / float(window_width) - 0.5f) * width;
    const float uy = (float(y) / float(window_height) - 0.5f) * height;
    // One divisor serves both axes, so a diagonal drag keeps its direction; 108 pixels in a
    // 1080-high landscape window give 0.1.
    const float side = float(std::min(window_width, window_height));
    return on_mouse_move(context, &events, ux, uy, float(dx) / side, float(dy) / side);
}

void mm_ui::collect_buttons(mm_paged_array<mm_ui_button_position*>* list, mm_ui_element_composite* root_composite)
{
    collect_buttons(0.0f, 0.0f, 0.0f, 0.0f, list, root_composite);
}

/*
 * Posts a pair of orders per hold, one from on_press and one from activate, with is_pressed tying
 * them together.
 */
#include "game/play/c_scene_ui_button_crane_control.h"

c_scene_ui_button_crane_control::c_scene_ui_button_crane_control(mm_context* context, mm_material* material)
    : c_scene_ui_button(context, material)
{
    // Makes the base release skip its own reset and tint, leaving both to activate.
    is_hold = true;
}

void c_scene_ui_button_crane_control::on_press(mm_context* context, mm_list<c_scene_ui_action*>& actions)
{
    c_scene_ui_action* action = post(actions, c_scene_ui_action::CRANE_CONTROL);
    action->crane = crane;
    action->value = control;
    action->position = position;
    // Replaces the 20-tick highlight that press has just set.
    set_highlight(context, HOLD_HIGHLIGHT_TICKS, COLOR_TINT);
    is_pressed = true;
}

void c_scene_ui_button_crane_control::activate(mm_context* context, mm_list<c_scene_ui_action*>& actions)
{
    if (!is_pressed)
        return;
    c_scene_ui_action* action = post(actions, c_scene_ui_action::CRANE_CONTROL);
    action->crane = crane;
    // Control 2, for example, posts 2 on the press and 6 on the release.
    action->value = control + 4;
    action->position = position;
    // White now; the timer of 1 ends on the next drawn frame.
    set_highlight(context, 1, COLOR_WHITE);
    is_pressed = false;
}

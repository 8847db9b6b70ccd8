/*
 * Posts a CALL_LIFT order whose value is the floor; lift, floor and position must be filled in
 * before a release.
 */
#include "game/play/c_scene_ui_button_call_lift.h"

c_scene_ui_button_call_lift::c_scene_ui_button_call_lift(mm_context* context, mm_material* material)
    : c_scene_ui_button(context, material)
{
}

void c_scene_ui_button_call_lift::activate(mm_context* context, mm_list<c_scene_ui_action*>& actions)
{
    c_scene_ui_action* action = post(actions, c_scene_ui_action::CALL_LIFT);
    action->position = position;
    action->lift = lift;
    action->value = floor;
    // Tighter than the default of 2.
    action->reach = 0.5f;
}

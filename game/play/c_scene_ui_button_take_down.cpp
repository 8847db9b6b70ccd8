/*
 * Posts a TAKE_DOWN order naming the character, without a position of its own.
 */
#include "game/play/c_scene_ui_button_take_down.h"

c_scene_ui_button_take_down::c_scene_ui_button_take_down(mm_context* context, mm_material* material)
    : c_scene_ui_button(context, material)
{
}

void c_scene_ui_button_take_down::activate(mm_context* context, mm_list<c_scene_ui_action*>& actions)
{
    c_scene_ui_action* action = post(actions, c_scene_ui_action::TAKE_DOWN);
    action->character = character;
    // A quarter of the default reach of 2.
    action->reach = 0.5f;
}

/*
 * Posts a SHOOT_CHARACTER order that names only its target; no position is given and reach keeps
 * its default.
 */
#include "game/play/c_scene_ui_button_shoot_character.h"

c_scene_ui_button_shoot_character::c_scene_ui_button_shoot_character(mm_context* context, mm_material* material)
    : c_scene_ui_button(context, material)
{
}

void c_scene_ui_button_shoot_character::activate(mm_context* context, mm_list<c_scene_ui_action*>& actions)
{
    post(actions, c_scene_ui_action::SHOOT_CHARACTER)->character = character;
}

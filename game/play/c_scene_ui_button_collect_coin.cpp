/*
 * Posts a COLLECT_COIN order for its coin, leaving reach at the default of 2; coin and position
 * are filled in after construction.
 */
#include "game/play/c_scene_ui_button_collect_coin.h"

c_scene_ui_button_collect_coin::c_scene_ui_button_collect_coin(mm_context* context, mm_material* material)
    : c_scene_ui_button(context, material)
{
}

void c_scene_ui_button_collect_coin::activate(mm_context* context, mm_list<c_scene_ui_action*>& actions)
{
    c_scene_ui_action* action = post(actions, c_scene_ui_action::COLLECT_COIN);
    action->position = position;
    action->coin = coin;
}

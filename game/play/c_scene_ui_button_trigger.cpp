/*
 * Posts a TRIGGER order with the trigger, place and reach given at construction.
 */
#include "game/play/c_scene_ui_button_trigger.h"

c_scene_ui_button_trigger::c_scene_ui_button_trigger(mm_context* context, mm_material* material,
                                                     c_scene_position_trigger* trigger, const mm_vec3& position,
                                                     float reach)
    : c_scene_ui_button(context, material)
    , position(position)
    , trigger(trigger)
    , reach(reach)
{
}

void c_scene_ui_button_trigger::activate(mm_context* context, mm_list<c_scene_ui_action*>& actions)
{
    c_scene_ui_action* action = post(actions, c_scene_ui_action::TRIGGER);
    action->position = position;
    action->trigger = trigger;
    action->reach = reach;
    // Null unless follows was set after construction; the order then carries the figure as well as
    // the position stored in the button.
    action->character = follows;
}

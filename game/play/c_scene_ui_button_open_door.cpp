/*
 * Extends the shared door order with a direction, chosen from the door's state when activate runs.
 */
#include "game/play/c_scene_ui_button_open_door.h"

#include "game/play/c_scene_ui_action.h"
#include "game/world/doors/c_scene_door_object.h"

c_scene_ui_button_open_door::c_scene_ui_button_open_door(mm_context* context, mm_material* material,
    c_scene_door_object* door, const mm_vec3& position, float reach)
    : c_scene_ui_button_door(context, material, c_scene_ui_action::OPEN_DOOR, door, position, reach)
{
}

void c_scene_ui_button_open_door::activate(mm_context* context, mm_list<c_scene_ui_action*>& actions)
{
    c_scene_ui_button_door::activate(context, actions);
    // The base has just appended its record at the tail, so this is that same order; without a
    // door its value stays DOOR_TOGGLE.
    c_scene_ui_action* action = actions.tail() ? actions.tail()->payload : nullptr;
    if (action && door)
        action->value = door->is_open ? c_scene_ui_action::DOOR_CLOSE : c_scene_ui_action::DOOR_OPEN;
}

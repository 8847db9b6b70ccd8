/*
 * Posts one door order for all the door buttons; the subclass's constructor picks the action code,
 * and activate copies door, position and reach. The order's value stays 0 unless a subclass sets
 * it afterwards.
 */
#include "game/play/c_scene_ui_button_door.h"

c_scene_ui_button_door::c_scene_ui_button_door(mm_context* context, mm_material* material, int action_type,
                                               c_scene_door_object* door, const mm_vec3& position, float reach)
    : c_scene_ui_button(context, material)
    , door(door)
    , position(position)
    , reach(reach)
    , m_action_type(action_type)
{
}

void c_scene_ui_button_door::activate(mm_context* context, mm_list<c_scene_ui_action*>& actions)
{
    c_scene_ui_action* action = post(actions, m_action_type);
    action->position = position;
    action->door = door;
    action->reach = reach;
}

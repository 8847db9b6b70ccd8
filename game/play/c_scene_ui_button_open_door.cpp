#include "game/play/c_scene_ui_button_open_door.h"

c_scene_ui_button_open_door::c_scene_ui_button_open_door(mm_context* context, mm_material* material,
    c_scene_door_object* door, const mm_vec3& position, float reach)
    : c_scene_ui_button_door(context, material, c_scene_ui_action::OPEN_DOOR, door, position, reach)
{
}

/*
 * Binds the shared door button to the PICK_LOCK code; the inherited activate does the posting.
 */
#include "game/play/c_scene_ui_button_pick_lock.h"

c_scene_ui_button_pick_lock::c_scene_ui_button_pick_lock(mm_context* context, mm_material* material,
    c_scene_door_object* door, const mm_vec3& position, float reach)
    : c_scene_ui_button_door(context, material, c_scene_ui_action::PICK_LOCK, door, position, reach)
{
}

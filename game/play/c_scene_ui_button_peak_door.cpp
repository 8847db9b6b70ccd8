/*
 * Binds the shared door button to the PEAK_DOOR code; the inherited activate does the posting.
 */
#include "game/play/c_scene_ui_button_peak_door.h"

c_scene_ui_button_peak_door::c_scene_ui_button_peak_door(mm_context* context, mm_material* material,
    c_scene_door_object* door, const mm_vec3& position, float reach)
    : c_scene_ui_button_door(context, material, c_scene_ui_action::PEAK_DOOR, door, position, reach)
{
}

#include "c_scene_character_object.h"

void c_scene_character_object::update_guard_ai(mm_context*, c_app_data*, c_scene_character*,
                                               c_scene_character_object*, c_scene*, c_scene_noise*,
                                               c_scene_muzzle_flash*, c_scene_audio*, c_scene_shot_list*)
{
}

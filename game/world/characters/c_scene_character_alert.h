// c_scene_character_alert: a guard's alert level (alert_level of
// c_scene_character_object), which decides what the guard does: patrol,
// investigate a point, draw the pistol, hunt and shoot, or search around a
// body. Only the guard step and its level changes move it.
#pragma once

#include <cstdint>

enum c_scene_character_alert : int32_t {
    C_SCENE_CHARACTER_ALERT_CALM = 0, // no icon; patrols or carries out its last order
    C_SCENE_CHARACTER_ALERT_SUSPICIOUS = 1, // question mark; investigates at walking pace
    C_SCENE_CHARACTER_ALERT_ALARMED = 2, // exclamation mark; stands and draws the pistol
    C_SCENE_CHARACTER_ALERT_HUNTING = 3, // exclamation mark; runs to the last seen point, shoots
    C_SCENE_CHARACTER_ALERT_SEARCHING = 4, // question mark; searches around a dead comrade
};

// How often a suspicious guard, still investigating, heard something again.
// The game state sets it to 0 when a level starts and reads it when the
// chapter is completed. Main thread only.
extern int32_t renewed_suspicion_count;

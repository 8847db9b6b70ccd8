// c_scene_character_anim: the animation states of a character. Each state
// shows one view of the figure and plays one base clip of that view's model
// (c_scene_character_visual); any value outside 1 to 10 shows the quarter
// view.
#pragma once

#include <cstdint>

enum c_scene_character_anim : int32_t {
    C_SCENE_CHARACTER_ANIM_IDLE = 0, // "idle_01" .. "idle_03" by idle variant
    C_SCENE_CHARACTER_ANIM_WALK = 1,
    C_SCENE_CHARACTER_ANIM_RUN = 2,
    C_SCENE_CHARACTER_ANIM_WALK_CROUCHED = 3,
    C_SCENE_CHARACTER_ANIM_RUN_CROUCHED = 4,
    C_SCENE_CHARACTER_ANIM_STAIRS_DOWN = 5,
    C_SCENE_CHARACTER_ANIM_STAIRS_UP = 6,
    C_SCENE_CHARACTER_ANIM_QUICK_STAIRS_DOWN = 7,
    C_SCENE_CHARACTER_ANIM_QUICK_STAIRS_UP = 8,
    C_SCENE_CHARACTER_ANIM_LADDER = 9,
    C_SCENE_CHARACTER_ANIM_LADDER_TOP = 10,
    C_SCENE_CHARACTER_ANIM_COVER_IDLE_WALL = 11,
    C_SCENE_CHARACTER_ANIM_COVER_IDLE_LOW = 12,
    C_SCENE_CHARACTER_ANIM_DEATH = 13,
    C_SCENE_CHARACTER_ANIM_CHOKE = 14,
    C_SCENE_CHARACTER_ANIM_STRUGGLE = 15,
    C_SCENE_CHARACTER_ANIM_COUNT = 16,
};

// The three directions a figure is seen from.
enum c_scene_character_view : int32_t {
    C_SCENE_CHARACTER_VIEW_SIDE = 0, // walking, running, stairs
    C_SCENE_CHARACTER_VIEW_QUARTER = 1, // idle, cover, death, take-downs
    C_SCENE_CHARACTER_VIEW_BACK = 2, // ladders
};

inline c_scene_character_view c_scene_character_view_of(int32_t anim_state)
{
    if (anim_state >= C_SCENE_CHARACTER_ANIM_WALK && anim_state <= C_SCENE_CHARACTER_ANIM_QUICK_STAIRS_UP)
        return C_SCENE_CHARACTER_VIEW_SIDE;
    if (anim_state == C_SCENE_CHARACTER_ANIM_LADDER || anim_state == C_SCENE_CHARACTER_ANIM_LADDER_TOP)
        return C_SCENE_CHARACTER_VIEW_BACK;
    return C_SCENE_CHARACTER_VIEW_QUARTER;
}

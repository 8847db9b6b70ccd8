// c_scene_character_type: who a character is (a stub's "type"; the names
// are those the level editor lists), and what follows from it: the faction,
// whether the guard behaviour runs, whether locked and shrouded doors let
// the character through, and whether it cries out when it dies. Any value
// outside the table is a guard ally (faction 1) without guard behaviour.
#pragma once

#include "game/world/c_scene_faction.h"

#include <cstdint>

enum c_scene_character_type : int32_t {
    C_SCENE_CHARACTER_GUARD = 0,
    C_SCENE_CHARACTER_LIRENNE = 1,
    C_SCENE_CHARACTER_BRASK = 2,
    C_SCENE_CHARACTER_TUNNICK = 3,
    C_SCENE_CHARACTER_TOBEL = 4,
    C_SCENE_CHARACTER_BELLHOP = 5,
    C_SCENE_CHARACTER_KOVRIN = 6,
    C_SCENE_CHARACTER_BODYGUARD = 7,
    C_SCENE_CHARACTER_MARSKGUARD = 8,
    C_SCENE_CHARACTER_VIMSEL = 9,
    C_SCENE_CHARACTER_PASSENGER = 10,
    C_SCENE_CHARACTER_OSZLAN = 11,
    C_SCENE_CHARACTER_STEEL_WORKER = 12,
    C_SCENE_CHARACTER_TYPE_COUNT = 13,
};

inline c_scene_faction c_scene_character_faction_of(int32_t type)
{
    switch (type) {
    case C_SCENE_CHARACTER_LIRENNE:
    case C_SCENE_CHARACTER_BRASK:
    case C_SCENE_CHARACTER_TOBEL:
        return c_scene_faction::party;
    case C_SCENE_CHARACTER_TUNNICK:
    case C_SCENE_CHARACTER_BELLHOP:
    case C_SCENE_CHARACTER_KOVRIN:
    case C_SCENE_CHARACTER_VIMSEL:
    case C_SCENE_CHARACTER_OSZLAN:
    case C_SCENE_CHARACTER_STEEL_WORKER:
        return c_scene_faction::bystanders;
    default:
        return c_scene_faction::guards;
    }
}

// Types whose guard step runs each world update.
inline bool c_scene_character_is_guard(int32_t type)
{
    return type == C_SCENE_CHARACTER_GUARD || type == C_SCENE_CHARACTER_BODYGUARD ||
           type == C_SCENE_CHARACTER_MARSKGUARD;
}

// Types that pass locked doors and doors whose shroud still shows.
inline bool c_scene_character_has_door_privilege(int32_t type)
{
    return c_scene_character_is_guard(type) || type == C_SCENE_CHARACTER_PASSENGER;
}

// Types with a pain voice of their own in the sound bank.
inline bool c_scene_character_cries_out(int32_t type)
{
    return type == C_SCENE_CHARACTER_LIRENNE || type == C_SCENE_CHARACTER_BRASK ||
           type == C_SCENE_CHARACTER_TUNNICK || type == C_SCENE_CHARACTER_TOBEL || type == C_SCENE_CHARACTER_KOVRIN;
}

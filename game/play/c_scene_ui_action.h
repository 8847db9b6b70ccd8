// c_scene_ui_action: one request posted by an in-world button or cover
// marker, queued at the tail of the in-world layer's action list for the game
// state, which sends the current character to position and carries the
// action out once it is within reach.
//
// A plain record. The list it is appended to owns it; the game state deletes
// it after use. It outlives the button that posted it: the pointers name
// world objects (owned by the scene), never the button. Main thread only.
#pragma once

#include "engine/core/mm_string.h"
#include "engine/math/mm_vec3.h"

class c_scene_character_object;
struct c_scene_coin;
class c_scene_crane;
class c_scene_door_object;
class c_scene_entity_object;
class c_scene_lift;
class c_scene_position_trigger;
struct c_dialogue_sequence;

struct c_scene_ui_action {
    // An open-door order's value: the door's button pressed while the door
    // was shut asks for it open, and while it stood open asks for it shut;
    // an order that names neither turns the door over.
    enum : int {
        DOOR_TOGGLE = 0,
        DOOR_OPEN = 1,
        DOOR_CLOSE = 2,
    };

    // The action codes; the game state gives each its meaning.
    enum : int {
        GO_TO_COVER = 0,
        CHAT = 1,
        OPEN_DOOR = 2,
        UNLOCK_DOOR = 3,
        PICK_LOCK = 4,
        PEAK_DOOR = 5,
        ADD_KEY = 6,
        SHOOT_CHARACTER = 7,
        TAKE_DOWN = 8,
        CALL_LIFT = 9,
        TRIGGER = 10,
        CRANE_CONTROL = 11,
        COLLECT_COIN = 12,
    };

    int type = GO_TO_COVER;
    mm_vec3 position;
    c_scene_character_object* character = nullptr;
    c_scene_entity_object* entity = nullptr;
    c_dialogue_sequence* dialogue = nullptr;
    c_scene_door_object* door = nullptr;
    c_scene_crane* crane = nullptr;
    c_scene_position_trigger* trigger = nullptr; // an id: compared by identity only
    c_scene_coin* coin = nullptr;
    mm_string key_name;
    c_scene_lift* lift = nullptr;
    // The floor to call a lift to, the crane control code, or which way an
    // open-door order goes (DOOR_TOGGLE, DOOR_OPEN, DOOR_CLOSE).
    int value = 0;
    float reach = 2.0f; // world units around position
};

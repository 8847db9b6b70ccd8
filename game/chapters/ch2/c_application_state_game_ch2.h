// c_application_state_game_ch2: chapter 2, the docks: from the arrival with
// Tobel through the basement and the three equipment rooms, Lirenne joining
// and the laboratory, to the crane puzzle (the cargo set down on the boat,
// the reservoir drained through its valve) and the escape by boat. A fire
// alarm anyone may press lures the guard "fire_alarm_guard" to it.
//
// Checkpoints 1 to 6 and 8 are saved when their talk is allowed to start, 7
// at the top of the lift; resuming one places the characters and replays the
// end of its talk.
//
// Pointers into the scene, its machinery and the script are borrowed; the
// script is the chapter's own. Built empty (no GL call); everything is
// made by setup_level. A name the level or script lacks is reported by its
// lookup, and everything that needs it is skipped. Main thread only.
#pragma once

#include "game/records/c_dialogue_script.h"
#include "game/states/game/c_application_state_game.h"
#include "engine/math/mm_vec3.h"

class c_scene_attached_body;
class c_scene_audio_ambient;
class c_scene_crane;
class c_scene_lift;
class c_scene_light_omni;
class c_scene_mesh_object;
class c_scene_path_link;
class c_scene_ui_button_chat;
class c_scene_physics_box;

class c_application_state_game_ch2 : public c_application_state_game {
public:
    // The dialogues, in script order.
    enum : int {
        TOBELDOCKS1,
        TOBELDOCKS2,
        TOBELDIST1,
        TOBELDIST2,
        TOBELDIST3,
        TOBELDIST3B,
        TOBELDIST4,
        LIRENNEDIST1,
        LIRENNEDIST3,
        DIALOGUE12,
        DOCKSCARGO1,
        BARREL,
        TOBELEQUIPMENT1,
        TOBELEQUIPMENT2,
        DIALOGUE_COUNT,
    };
    // The points of interest, in the order they are made.
    enum : int {
        DOCKS_BARRELS,
        BASEMENT_TANK,
        EQUIPMENT_ROOM1_PIPE,
        EQUIPMENT_ROOM1,
        EQUIPMENT_ROOM2,
        EQUIPMENT_ROOM3,
        LAB1,
        BOAT,
        FIRE_ALARM,
        CRANE_CONTROL,
        RES_VALVE,
        DOCKSCARGO1_POINT,
        BARREL_POINT,
        TOBELEQUIPMENT_POINT,
        TOBELEQUIPMENT2_POINT,
        POINT_COUNT,
    };
    enum : int {
        GATE_1A,
        GATE_1B,
        GATE_2,
        DOOR_LIRENNE,
        DOOR_COUNT,
        RESERVOIR_MESH_COUNT = 3,
        RESERVOIR_LINK_COUNT = 3,
        ALARM_TICKS = 2000,
        BOAT_FADE_TICKS = 120,
        SETTLE_TICKS = 30,
        // The outro's counter at the end of the last talk: it leaves 21
        // steps later, without its fade.
        OUTRO_START_TICKS = 300,
    };
    static constexpr float BUTTON_REACH = 2.0f;
    static constexpr float TRIGGER_RADIUS = 2.0f;
    static constexpr float BOAT_DISTANCE = 5.0f;
    static constexpr float HOOK_DISTANCE_SQ = 0.3f;
    static constexpr float DROP_DISTANCE_SQ = 1.0f;
    static constexpr float DROP_SPEED_SQ = 0.25f;
    static constexpr float DRAIN_STEP = 1.0f / 420.0f; // of the level per tick
    static constexpr float DRAIN_DROP = 0.011666668f; // 4.9 over the drain
    static constexpr float ALARM_LIGHT_BASE = 21.7f;
    static constexpr float ALARM_LIGHT_SWING = 20.0f;
    static constexpr float ALARM_LIGHT_RATE = 0.25f;
    static constexpr float ALARM_LIGHT_REST = 1.7f;
    static constexpr float GUARD_BACK_DISTANCE_SQ = 5.0f;

    c_application_state_game_ch2();

    void load_level(mm_context* context, c_app_data* app_data) override;
    void setup_level(mm_context* context, c_app_data* app_data) override;
    bool can_start_dialogue(mm_context* context, c_app_data* app_data, c_dialogue_sequence* dialogue) override;
    void on_dialogue_end(mm_context* context, c_app_data* app_data, c_dialogue_sequence* dialogue) override;
    void update_level(mm_context* context, c_app_data* app_data) override;
    void on_trigger(mm_context* context, c_app_data* app_data, c_scene_position_trigger* trigger) override;
    void show_title(mm_context* context, c_app_data* app_data, mm_string* text) override;
    // The boat's fade to black closes the chapter.
    bool is_closing() const override;

    // The per-tick steps, in the order update_level runs them.
    void step_boat_fade(mm_context* context, c_app_data* app_data);
    void step_alarm(mm_context* context);
    void step_hooking(mm_context* context);
    void step_dropping(mm_context* context);
    void step_settling();
    void step_draining(mm_context* context);

    c_dialogue_script script;

    c_scene_character_object* brask = nullptr;
    c_scene_character_object* tobel = nullptr;
    c_scene_character_object* lirenne = nullptr;
    c_scene_character_object* alarm_guard = nullptr;
    c_dialogue_sequence* dialogues[DIALOGUE_COUNT] = {};
    c_scene_entity_object* points[POINT_COUNT] = {};
    c_scene_door_object* doors[DOOR_COUNT] = {};

    c_scene_position_trigger* intro_trigger = nullptr;
    c_scene_position_trigger* alarm_button = nullptr;
    c_scene_position_trigger* valve_button = nullptr;
    c_scene_position_trigger* toplift_trigger = nullptr;
    c_scene_position_trigger* boat_button = nullptr;

    c_scene_light_omni* alarm_light = nullptr;
    c_scene_audio_ambient* alarm_loop = nullptr;
    int alarm_ticks = 0;

    c_scene_lift* lift = nullptr;
    c_scene_crane* crane = nullptr;
    c_scene_attached_body* cargo = nullptr;
    mm_vec3 hook_point;
    mm_vec3 drop_point;
    bool settling = false;
    int settle_ticks = 0;

    // The water's surface, its body and the boat, and the boat's box.
    c_scene_mesh_object* reservoir_meshes[RESERVOIR_MESH_COUNT] = {};
    c_scene_physics_box* boat_box = nullptr;
    float drain_level = 0.0f;
    bool draining = false;
    // Each link from a bed node up to a bank; its opposite leads back.
    c_scene_path_link* reservoir_links[RESERVOIR_LINK_COUNT] = {};

    bool attachable = false;
    bool attached = false;
    bool delivered = false;
    bool drained = false;
    bool may_leave = false;
    int boat_ticks = 0;

private:
    void setup_checkpoint(mm_context* context, c_app_data* app_data, int checkpoint);
    // Unlocks the gate, clears its suppression and rebuilds its buttons.
    void open_gate(mm_context* context, int gate);
    void place(c_scene_character_object* character, const char* position_name);
    // An examine button on the point for the dialogue; null when either is
    // missing.
    c_scene_ui_button_chat* examine_button(mm_context* context, int point, int dialogue);
    void set_reservoir_links_passable(bool passable);
    void reset_alarm(mm_context* context);
};

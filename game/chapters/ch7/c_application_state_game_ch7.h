// c_application_state_game_ch7: chapter 7, the monastery and the last
// chapter: the intro and building talks, the dome room, Oszlan, the cable
// car ride with its two pauses, Oszlan's walk to his place at the upper
// station, the last talk and the scripted ending that blacks the screen out,
// types four spoken lines and completes the game.
//
// The chapter's progress lives in which buttons and triggers exist, the
// party, and the ride and ending flags; each checkpoint is rebuilt by
// replaying the end of the talk that saved it. A name the level or the
// script lacks is reported by its lookup and every effect that needs it is
// skipped.
//
// Ownership: the script, the cable car record and the two positional sounds
// are the chapter's; the cast, points of interest, triggers, the lift and
// the hum point into the scene, the dialogues into the script; end_panel and
// its children belong to the UI root once appended. Constructing it makes
// no GL call. Main thread only.
#pragma once

#include "game/chapters/ch7/c_cable_car.h"
#include "game/records/c_dialogue_script.h"
#include "game/states/game/c_application_state_game.h"
#include "game/world/audio/c_sound_positional.h"

class c_scene_audio_ambient;
class c_scene_entity_object;
class c_scene_lift;
class c_scene_position_trigger;
class c_ui_element_vidi_printer;
class mm_ui_element_composite;
class mm_ui_element_graphic;

class c_application_state_game_ch7 : public c_application_state_game {
public:
    enum : int {
        DIALOGUE_COUNT = 13,
        POINT_COUNT = 7,
        FINAL_LINE_COUNT = 4,
    };
    enum dialogue_id {
        DIALOGUE1, DIALOGUE2, DIALOGUE3, DIALOGUE4, CABLECARPAUSE1, CABLECARPAUSE2, DIALOGUE5, FINALDIALOGUE7,
        MONASTERYFACADEOBS, EXTENSIONROOFOBS, EXTENSIONOBS, CABLECARUPPERPLATFORMOBS, PORTRAITSOBS,
    };
    enum point_id { DOME_ROOM, OSZLAN, FACADE, ROOF, EXTENSION, UPPER_PLATFORM, PORTRAITS };

    static const char* const LEVEL_PATH;
    static const char* const SCRIPT_PATH;
    static const char* const DIALOGUE_NAMES[DIALOGUE_COUNT];
    static const char* const POINT_NAMES[POINT_COUNT];
    static const char* const CAR_START_SOUND;
    static const char* const CAR_HUM_SOUND;
    static const char* const CAR_STOP_SOUND;
    // Ending ticks at which the four lines of "finaldialogue7" are typed.
    static const unsigned int FINAL_LINE_TICKS[FINAL_LINE_COUNT];
    static const unsigned int END_COMPLETE_TICK;

    c_application_state_game_ch7() = default;
    ~c_application_state_game_ch7() override;
    c_application_state_game_ch7(const c_application_state_game_ch7&) = delete;
    c_application_state_game_ch7& operator=(const c_application_state_game_ch7&) = delete;

    void load_level(mm_context* context, c_app_data* app_data) override;
    void setup_level(mm_context* context, c_app_data* app_data) override;
    bool can_start_dialogue(mm_context* context, c_app_data* app_data, c_dialogue_sequence* dialogue) override;
    void on_dialogue_end(mm_context* context, c_app_data* app_data, c_dialogue_sequence* dialogue) override;
    void update_level(mm_context* context, c_app_data* app_data) override;
    void on_trigger(mm_context* context, c_app_data* app_data, c_scene_position_trigger* trigger) override;
    void show_title(mm_context* context, c_app_data* app_data, mm_string* text) override;
    // From the end of the last talk on, the ending runs to the main menu.
    bool is_closing() const override;

    // The last step of the set-up: the resumed checkpoint rebuilt.
    void setup_checkpoint(mm_context* context, c_app_data* app_data, int32_t checkpoint);
    // Hides the objective marker.
    void hide_objective();
    // One tick of the ending at t, the ending's tick before this one.
    void step_ending(mm_context* context, c_app_data* app_data, unsigned int t);
    // Types line index of "finaldialogue7" and plays its voice; nothing for
    // a line the sequence lacks.
    void show_final_line(mm_context* context, c_app_data* app_data, int index);

    c_dialogue_script script;
    c_scene_character_object* brask = nullptr;
    c_scene_character_object* lirenne = nullptr;
    c_scene_character_object* oszlan = nullptr;
    c_dialogue_sequence* dialogues[DIALOGUE_COUNT] = {};
    c_scene_position_trigger* trigger_intro = nullptr;
    c_scene_position_trigger* trigger_building = nullptr;
    c_scene_position_trigger* trigger_final = nullptr;
    c_scene_position_trigger* trigger_pause_1 = nullptr;
    c_scene_position_trigger* trigger_pause_2 = nullptr;
    c_scene_entity_object* points[POINT_COUNT] = {};
    c_cable_car cable_car;
    bool boarding = false;
    bool riding = false;
    bool arrived = false;
    bool oszlan_to_platform = false;
    bool ending = false;
    unsigned int end_ticks = 0;
    bool brask_walk = false;
    mm_ui_element_composite* end_panel = nullptr;
    mm_ui_element_graphic* end_fade = nullptr;
    c_ui_element_vidi_printer* end_printer = nullptr;
    c_scene_lift* lift = nullptr;
    c_scene_audio_ambient* cable_hum = nullptr;
    c_sound_positional cable_start_sound;
    c_sound_positional cable_stop_sound;
};

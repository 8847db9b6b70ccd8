// c_application_state_game_ch1: chapter 1, the tutorial chapter: a typed
// and spoken prologue on a black screen, then the bar, the cellar, the
// library and the clock tower to the telephone box, with the HUD buttons
// brought back one by one with their tutorial pictures.
//
// The chapter's progress lives in which buttons and triggers exist, the
// party and its two running effects (the prologue and the blackout); each
// checkpoint is rebuilt directly by setup_level. A name the level or the
// script lacks is reported by its lookup and every effect that needs it is
// skipped.
//
// Ownership: the pictures, the bell and the numbers are the chapter's; the
// cast, doors, points of interest, triggers, lift and telephone ring point
// into the scene, the dialogues into the script, the prologue box into
// panel_hud. Constructing it makes no GL call. Main thread only.
#pragma once

#include "game/records/c_dialogue_script.h"
#include "game/states/game/c_application_state_game.h"
#include "game/world/audio/c_sound.h"
#include "engine/gpu/mm_material_basic_color_texture.h"
#include "engine/math/mm_vec3.h"

class c_scene_audio_ambient;
class c_scene_lift;

class c_application_state_game_ch1 : public c_application_state_game {
public:
    enum : int {
        PICTURE_COUNT = 8,
        DIALOGUE_COUNT = 17,
        POINT_COUNT = 17,
        DOOR_COUNT = 4,
        POSITION_COUNT = 7,
        PROLOGUE_LINE_COUNT = 7,
    };
    // Indices into the tables below, in the order of their names.
    enum picture {
        TUT_WALK, TUT_RUN, TUT_TORCH_OFF, TUT_TORCH_ON, TUT_COVER_1, TUT_COVER_2, TUT_SWITCH_1, TUT_SWITCH_2,
    };
    enum dialogue_id {
        POLICENOTICE1, NEWSPAPER1, BARTENDER1, BRASKROOM1, LIRENNEROOM1, TUNNICK1, TUNNICK2, TUNNICK3, TOWER1,
        PHONEBOX1, BARSCENE1, JAZZROOM1, GUESTROOM1, BANQUETROOM, SEWERCHAMBER1, PORTRAIT, PROLOGUE,
    };
    enum point_id {
        POLICENOTICE, NEWSPAPER, BARTENDER, PHONE, LIRENNE, PHONEBOX, FEDERALDOCUMENTS, KEY01, KEY02, KEY03,
        CLOCK_TOWER, BRASK01, BRASK02, BRASK03, BRASK04, BRASK05, BRASK06,
    };
    enum door_id { START_HATCH1, START_HATCH2, LIRENNE_DOOR, PHONE_BOX_DOOR };
    enum position_id {
        AT_RESTAURANT_CELLAR, AT_RESTAURANT_ALLEY, AT_CHECKPOINT_2, AT_SEWER_ENTRANCE, AT_CHECKPOINT_3_BRASK,
        AT_CHECKPOINT_3_TUNNICK, AT_KEY02,
    };

    static const char* const LEVEL_PATH;
    static const char* const SCRIPT_PATH;
    static const char* const PICTURE_FILES[PICTURE_COUNT];
    static const char* const DIALOGUE_NAMES[DIALOGUE_COUNT];
    static const char* const POINT_NAMES[POINT_COUNT];
    static const char* const DOOR_NAMES[DOOR_COUNT];
    static const char* const POSITION_NAMES[POSITION_COUNT];
    // The prologue counter's ticks at which lines 0 to 6 are typed.
    static const unsigned PROLOGUE_LINE_TICKS[PROLOGUE_LINE_COUNT];

    c_application_state_game_ch1();
    ~c_application_state_game_ch1() override;

    void load_level(mm_context* context, c_app_data* app_data) override;
    void setup_level(mm_context* context, c_app_data* app_data) override;
    bool can_start_dialogue(mm_context* context, c_app_data* app_data, c_dialogue_sequence* dialogue) override;
    void on_dialogue_line(mm_context* context, c_app_data* app_data, c_dialogue_sequence* dialogue,
                          int line_index) override;
    void on_dialogue_end(mm_context* context, c_app_data* app_data, c_dialogue_sequence* dialogue) override;
    void update_level(mm_context* context, c_app_data* app_data) override;
    void on_trigger(mm_context* context, c_app_data* app_data, c_scene_position_trigger* trigger) override;
    void on_key_added(mm_context* context, c_app_data* app_data, mm_string key_name) override;

    // Step 17 of the set-up: the resumed checkpoint rebuilt.
    void setup_checkpoint(mm_context* context, c_app_data* app_data, int32_t checkpoint);

    c_dialogue_script script;
    c_scene_character_object* brask = nullptr;
    c_scene_character_object* tunnick = nullptr;
    c_dialogue_sequence* dialogues[DIALOGUE_COUNT] = {};
    c_scene_entity_object* points[POINT_COUNT] = {};
    c_scene_door_object* doors[DOOR_COUNT] = {};
    c_scene_position_trigger* cellar_trigger = nullptr;
    c_scene_position_trigger* alley_trigger = nullptr;
    c_scene_position_trigger* back_entrance_trigger = nullptr;
    c_scene_position_trigger* sewer_trigger = nullptr;
    mm_vec3 positions[POSITION_COUNT];
    mm_material_basic_color_texture pictures[PICTURE_COUNT];
    c_sound bell;
    int bell_ticks = 0;
    c_scene_lift* lift = nullptr;
    c_scene_audio_ambient* telephone_ring = nullptr;
    float saved_ambient = 0.0f;
    bool blackout = false;
    unsigned blackout_ticks = 0;
    c_ui_element_vidi_printer* prologue_box = nullptr;
    unsigned prologue_ticks = 0;
    bool prologue = false;
};

// c_application_state_game_ch6: chapter 6, the opera: Lirenne's phone call
// in the street, Fennick joining, the way into the opera house, the power
// switch and the stage lifts, whose pairs move only when the weights on
// their two platforms balance (the characters and the sandbags they carry
// between the platforms), then the exit, the talk at "entity_kovrin" and
// the escape.
//
// The chapter's progress lives in which buttons exist, the party, the two
// carrying flags and the platforms' stops; each checkpoint is rebuilt by
// replaying the end of the talk (or the power switch) that saved it. A name
// the level or the script lacks is reported by its lookup and every effect
// that needs it is skipped.
//
// Trigger buttons carry nine id records the chapter makes once; the game
// state retires a record after its first press and keeps it alive, so a
// button pressed again still hands over the same id.
//
// Ownership: the weight material and the two lift pairs are the chapter's;
// the cast, doors, points of interest, id records and sandbag models point
// into the scene, the dialogues into the script. Constructing it makes no GL
// call. Main thread only.
#pragma once

#include "game/chapters/ch6/c_stage_lift.h"
#include "game/records/c_dialogue_script.h"
#include "game/states/game/c_application_state_game.h"
#include "engine/gpu/mm_material_basic_color_texture.h"

class c_scene_mesh_model_instance;

class c_application_state_game_ch6 : public c_application_state_game {
public:
    enum : int {
        DIALOGUE_COUNT = 11,
        POINT_COUNT = 18,
        DOOR_COUNT = 3,
        // Id records 1 to 9; slot 0 is unused so that ids index directly.
        ID_COUNT = 10,
        PLATFORM_COUNT = 4,
    };
    enum dialogue_id {
        PHONE1, DIALOGUE1, DIALOGUE2, DIALOGUE3, DIALOGUE4, DIALOGUE5, STREETOBSERVATIONFINAL,
        STREETOBSERVATION1, STREETOBSERVATION2, OPERAOBSERVATION1, OFFICEOBSERVATION1,
    };
    enum point_id {
        PHONE_BOX, FENNICK, ACCESS_1, ACCESS_2, EXIT, KOVRIN, ESCAPE, STREET_OBS_1, STREET_OBS_2, OPERA_OBS_1,
        OFFICE_OBS_1, LIFTER_BUTTON_1, LIFTER_BUTTON_2, LIFTER_BUTTON_3, LIFTER_BUTTON_4, SANDBAG_A, SANDBAG_B,
        POWER_SWITCH,
    };
    enum door_id { OPH_DOOR_1, OPH_DOOR_2, OPH_EXIT };
    enum trigger_id {
        ID_PAIR_A = 1, ID_PAIR_B = 2, ID_SANDBAG_A = 3, ID_SANDBAG_B = 4, ID_PLATFORM_1 = 5, ID_PLATFORM_4 = 8,
        ID_POWER = 9,
    };

    static const char* const LEVEL_PATH;
    static const char* const SCRIPT_PATH;
    static const char* const WEIGHT_ICON;
    static const char* const DIALOGUE_NAMES[DIALOGUE_COUNT];
    static const char* const POINT_NAMES[POINT_COUNT];
    static const char* const DOOR_NAMES[DOOR_COUNT];
    // The weights the balance of a pair adds up.
    static const float CHARACTER_WEIGHT;
    static const float SANDBAG_WEIGHT;
    // A pair moves only while its platforms' weights differ by less.
    static const float BALANCE_TOLERANCE;

    void load_level(mm_context* context, c_app_data* app_data) override;
    void setup_level(mm_context* context, c_app_data* app_data) override;
    bool can_start_dialogue(mm_context* context, c_app_data* app_data, c_dialogue_sequence* dialogue) override;
    void on_dialogue_end(mm_context* context, c_app_data* app_data, c_dialogue_sequence* dialogue) override;
    void update_level(mm_context* context, c_app_data* app_data) override;
    void on_trigger(mm_context* context, c_app_data* app_data, c_scene_position_trigger* trigger) override;
    void show_title(mm_context* context, c_app_data* app_data, mm_string* text) override;

    // The sandbag buttons made again for the current character: drop
    // buttons on the platforms without a sandbag while it carries one, else
    // pick-up buttons on every sandbag shown. Each stands where its point is
    // now.
    void refresh_sandbag_buttons(mm_context* context);

    // Step 10 of the set-up: the resumed checkpoint rebuilt.
    void setup_checkpoint(mm_context* context, c_app_data* app_data, int32_t checkpoint);
    // End of "dialogue2", and resuming past it: the two inner doors
    // unlocked and their buttons offered.
    void open_inner_doors(mm_context* context);
    // End of "dialogue4", and resuming past it: the exit unlocked, opened
    // with its sound, its shrouds hidden, its links passable and its buttons
    // given to the party.
    void open_exit(mm_context* context);
    // Platform k (1 to 4) of the two pairs; null for any other k.
    c_stage_lift* platform(int k);
    // What platform k carries: its sandbag and the party members standing
    // on its floor.
    float platform_weight(int k);
    // The carrying flag of the character (null for anyone else).
    bool* carrying_of(const c_scene_character_object* character);

    c_dialogue_script script;
    mm_material_basic_color_texture material_weight;
    c_scene_character_object* lirenne = nullptr;
    c_scene_character_object* fennick = nullptr;
    c_dialogue_sequence* dialogues[DIALOGUE_COUNT] = {};
    c_scene_entity_object* points[POINT_COUNT] = {};
    c_scene_door_object* doors[DOOR_COUNT] = {};
    // Pair A moves platforms 1 and 2, pair B platforms 3 and 4.
    c_stage_lift_pair pair_a;
    c_stage_lift_pair pair_b;
    c_scene_position_trigger* ids[ID_COUNT] = {};
    c_scene_mesh_model_instance* free_sandbag_a = nullptr;
    c_scene_mesh_model_instance* free_sandbag_b = nullptr;
    bool lirenne_carrying = false;
    bool fennick_carrying = false;
};

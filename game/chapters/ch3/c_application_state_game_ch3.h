// c_application_state_game_ch3: chapter 3, the hotel: the lift that breaks
// between floors and Tobel's repair, the library, the hotel's talks, the
// bellhop the objective follows, and the cemetery where Kovrin's
// bodyguards fall before the real talk; Lirenne's last talk at the lower
// church completes it.
//
// The chapter keeps no stage number: its progress lies in which buttons
// exist, which talks can_start_dialogue lets start and the watch flags that
// update_level tests every tick. A checkpoint is rebuilt on resume by
// replaying the end of the talk that saved it.
//
// Every pointer below is borrowed: the scene owns characters, points of
// interest, doors, triggers and the lift; the script owns the sequences;
// the points' and characters' bars own the buttons. A name the level or
// script lacks leaves its pointer null (its lookup reports it) and every
// effect that needs it is skipped. Main thread only.
#pragma once

#include "game/records/c_dialogue_script.h"
#include "game/states/game/c_application_state_game.h"

#include "engine/core/mm_array.h"
#include "engine/math/mm_vec3.h"

class c_scene_lift;
class c_scene_ui_button_chat;

class c_application_state_game_ch3 : public c_application_state_game {
public:
    // The sequences of "script/ch3.xml", in lookup order.
    enum dialogue_id : int {
        D_DIALOGUE1,
        D_DIALOGUE2,
        D_LIFTOBSERVATION,
        D_LIFTOBSERVATION2,
        D_DIALOGUE3,
        D_DIALOGUE4,
        D_DIALOGUE5,
        D_DIALOGUE6,
        D_DIALOGUE7,
        D_DIALOGUE8,
        D_DIALOGUE9,
        D_DIALOGUE10,
        D_DIALOGUE11A,
        D_DIALOGUE11,
        D_DIALOGUE12,
        D_TOOLS1,
        D_TOOLS2,
        D_BUILDINGFACADE,
        D_ARCHIVEOBS,
        D_OBSERVATORY,
        D_HOTELROOM,
        D_KOVRINROOM,
        D_TURKISHBATH,
        D_ARBOREUM,
        D_CHAPELOBS,
        D_MAUSOLEUM,
        DIALOGUE_COUNT,
    };
    static const char* const dialogue_names[DIALOGUE_COUNT];

    // The points of interest, made at the named positions of these names.
    enum point_id : int {
        P_LIBRARY,
        P_GUESTBOOK,
        P_KOVRIN_ROOM,
        P_LIFT_BASE,
        P_BROKEN_LIFT,
        P_ELEVATOR_TOOLBOX,
        P_ELEVATOR_SWITCHBOX,
        P_CEMETERY_ENTRANCE,
        P_HOTEL_SIGN,
        P_POS_HOTEL_DOOR,
        P_BUILDINGFACADE,
        P_ARCHIVEOBS,
        P_OBSERVATORY,
        P_HOTELROOM,
        P_SECONDARY_KOVRIN_ROOM,
        P_TURKISHBATH,
        P_ARBOREUM,
        P_CHAPEL_LOBBY,
        P_MAUSOLEUM,
        POINT_COUNT,
    };
    static const char* const point_names[POINT_COUNT];

    enum door_id : int {
        DOOR_SIS01,
        DOOR_HOTEL_FRONT,
        DOOR_GATE_1,
        DOOR_GATE_2,
        DOOR_COUNT,
    };
    static const char* const door_names[DOOR_COUNT];

    // The objective and the chat buttons float this far above a point.
    static const float OBJECTIVE_RAISE;
    static const float BUTTON_REACH;
    static const float LIFT_BUTTON_REACH;
    static const float INTRO_TRIGGER_RADIUS;
    // All three must stand strictly closer than this to the lift base.
    static const float LIFT_BASE_RADIUS;
    static constexpr int TOBEL_COUNTDOWN_TICKS = 600;
    // Alarmed bodyguards look round a point at most this far from Kovrin's
    // x...
    static const float BODYGUARD_SCATTER;
    // ...and at least this far: the bodyguards look round clear of Kovrin,
    // a running guard coasting about 0.5 further once he brakes.
    static const float BODYGUARD_CLEARANCE;
    static constexpr int BODYGUARD_TYPE = 7;
    static constexpr int PASSENGER_TYPE = 10;
    static constexpr int BRASK_TYPE = 2;
    // The floor the lift sets off for, and the one it stops and breaks at.
    static constexpr uint32_t CALLED_FLOOR = 3;
    static constexpr uint32_t BREAK_FLOOR = 2;
    // The scene's mood that plays none of the mood loops.
    static constexpr int32_t SILENT_MOOD = 3;

    c_application_state_game_ch3();
    ~c_application_state_game_ch3() override;

    void load_level(mm_context* context, c_app_data* app_data) override;
    void setup_level(mm_context* context, c_app_data* app_data) override;
    bool can_start_dialogue(mm_context* context, c_app_data* app_data, c_dialogue_sequence* dialogue) override;
    void on_dialogue_end(mm_context* context, c_app_data* app_data, c_dialogue_sequence* dialogue) override;
    void update_level(mm_context* context, c_app_data* app_data) override;
    void on_trigger(mm_context* context, c_app_data* app_data, c_scene_position_trigger* trigger) override;
    // "LOC_TITLE_ACT1", "LOC_TITLE_CHAPTER3", "LOC_TITLE_CH3", one a line.
    void show_title(mm_context* context, c_app_data* app_data, mm_string* text) override;

    // The first bodyguard in array order that is not dead, or null.
    c_scene_character_object* first_living_bodyguard() const;
    // The x an alarmed bodyguard standing at guard_x goes to look round
    // Kovrin standing at kovrin_x, for a draw of 0..MM_RAND_MAX: on the
    // guard's own side of Kovrin, between BODYGUARD_CLEARANCE and
    // BODYGUARD_SCATTER from him, so that the walk there never takes him
    // past Kovrin.
    static float bodyguard_lookout_x(float kovrin_x, float guard_x, int32_t draw);

    c_scene_character_object* brask = nullptr;
    c_scene_character_object* tobel = nullptr;
    c_scene_character_object* lirenne = nullptr;
    c_scene_character_object* bellhop = nullptr;
    c_scene_character_object* kovrin = nullptr;
    // Every type-7 character, in the scene's order.
    mm_array<c_scene_character_object*> bodyguards;

    // "script/ch3.xml", owned; dialogues point into it.
    c_dialogue_script script;
    c_dialogue_sequence* dialogues[DIALOGUE_COUNT] = {};
    c_scene_entity_object* points[POINT_COUNT] = {};
    c_scene_door_object* doors[DOOR_COUNT] = {};

    // Compared by identity only: the floor-3 button hands its id over on
    // every press.
    c_scene_position_trigger* intro_trigger = nullptr;
    c_scene_position_trigger* lift_trigger = nullptr;

    mm_vec3 library_position;
    mm_vec3 church_lower_position;
    c_scene_lift* lift = nullptr;
    c_scene_ui_button_chat* bellhop_chat_button = nullptr;
    int tobel_countdown = 0;

    bool waiting_for_tobel = false;
    bool lirenne_walking = false;
    bool bellhop_follow = false;
    bool lift_repaired = false;
    bool lift_redirected = false;
    bool lift_broken = false;
    bool toolbox_read = false;
    bool switchbox_read = false;
    bool kovrin_waiting = false;
    bool bodyguard_objective = false;

private:
    // The checkpoint table's own changes, then the replayed talk's end.
    void resume_checkpoint(mm_context* context, c_app_data* app_data, int32_t checkpoint);
    // Tobel out of the party at "cp_observatory_t", as from checkpoint 2 on.
    void park_tobel(mm_context* context, c_app_data* app_data);
    // Unlocks the door, clears is_suppressed on its bar and rebuilds its
    // buttons.
    void show_door(mm_context* context, door_id door);
    // The hotel's front door as "dialogue6" leaves it: unlocked and open,
    // still offering no buttons.
    void open_hotel_front(mm_context* context);
    void suppress_door(door_id door, bool suppressed);
    void examine_button(mm_context* context, point_id point, dialogue_id dialogue, uint32_t icon);
    void chat_button(mm_context* context, c_scene_character_object* character, dialogue_id dialogue);
    void objective_at(mm_context* context, c_app_data* app_data, point_id point, const char* key);
    void objective_over(mm_context* context, c_app_data* app_data, c_scene_character_object* character,
                        const char* key);
    // Brask and Lirenne strictly closer than distance to point (null fails).
    bool both_near(mm_context* context, c_app_data* app_data, const mm_vec3* point, float distance);
    // The current character is Tobel; else the wrong-character text.
    bool tobel_only(mm_context* context, c_app_data* app_data);
    void repair_step(mm_context* context);
    void alarm_bodyguards(mm_context* context);
    void step_lift_watch(mm_context* context, c_app_data* app_data);
};

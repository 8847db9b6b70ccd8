// c_application_state_game_ch4: chapter 4, the station. Brask and Lirenne
// arrive, meet Kovrin and Vimsel, then Bruneth; Brask fetches the
// certificates; Lirenne searches eight wandering passengers until she has
// two tickets; Kovrin and Vimsel leave on the departing train; Brask and
// Lirenne reach the underground, its train pulls in and the chapter ends.
//
// The set-up and the lifecycle live in the .cpp, the script (checkpoints,
// dialogue rules, the ticket search, triggers and the per-tick steps) in
// c_application_state_game_ch4_script.cpp.
//
// Ownership: the cast, dialogues, points of interest, trains, path nodes,
// lift and passengers' characters are borrowed from the scene, the script
// and the in-world layer; the passenger views, the tickets icon, the train
// sound and both arrays are the chapter's. A name the level or script lacks
// is reported by its lookup and whatever needs it is skipped. Main thread
// only.
#pragma once

#include "game/records/c_dialogue_script.h"
#include "game/states/game/c_application_state_game.h"
#include "game/world/audio/c_sound.h"
#include "engine/core/mm_array.h"
#include "engine/gpu/mm_material_basic_color_texture.h"
#include "engine/math/mm_vec3.h"
#include "engine/model/mm_model.h"

#include <cstdint>

class c_scene_character_object;
class c_scene_entity_object;
class c_scene_lift;
class c_scene_mesh_model_instance;
class c_scene_path_node;
class c_scene_position_trigger;
class c_scene_ui_button_trigger;
struct c_dialogue_sequence;

class c_application_state_game_ch4 : public c_application_state_game {
public:
    enum : int {
        PASSENGER_COUNT = 8,
        PASSENGERS_WITH_TICKET = 4,
        TICKETS_NEEDED = 2,
        PASSENGER_FIRST_INDEX = 100,
        PASSENGER_LOOKS = 4,
        WAYPOINT_COUNT = 5,
        PASSENGER_WAIT_MIN = 100,
        PASSENGER_WAIT_RANGE = 600,
        ENDING_TICKS = 600,
        PASSENGER_TYPE = 10,
    };
    static const float BUTTON_REACH;
    static const float INTRO_RADIUS;
    static const float BRUNETH_DISTANCE;
    static const float PLATFORM_DISTANCE; // also the underground's
    static const float PASSENGER_ARRIVED_SQ;
    static const float WANDER_SPREAD;
    static const float SEARCH_NOISE_RADIUS;
    static const float SEARCH_NOISE_STRENGTH;
    static const float VIMSEL_RUN_SQ;
    static const float VIMSEL_WALK_SQ;
    static const float VIMSEL_BESIDE_SQ;
    static const float VIMSEL_ONTO_SQ;
    static const float TRAIN_ACCELERATION;
    static const float TRAIN_GONE_OFFSET;
    static const float UNDERGROUND_START_OFFSET;
    static const float UNDERGROUND_EASING;

    struct passenger {
        c_scene_character_object* character = nullptr;
        int wait = 0; // ticks until the next wander
        mm_vec3 target;
        c_scene_position_trigger* trigger = nullptr;
        c_scene_ui_button_trigger* ticket_button = nullptr; // owned by the passenger's bar
        bool has_ticket = false;
        bool searched = false;
    };

    c_application_state_game_ch4();
    ~c_application_state_game_ch4() override;

    void load_level(mm_context* context, c_app_data* app_data) override;
    void setup_level(mm_context* context, c_app_data* app_data) override;
    bool can_start_dialogue(mm_context* context, c_app_data* app_data, c_dialogue_sequence* dialogue) override;
    void on_dialogue_end(mm_context* context, c_app_data* app_data, c_dialogue_sequence* dialogue) override;
    void update_level(mm_context* context, c_app_data* app_data) override;
    void on_trigger(mm_context* context, c_app_data* app_data, c_scene_position_trigger* trigger) override;
    void show_title(mm_context* context, c_app_data* app_data, mm_string* text) override;

    // Set-up steps, in the order setup_level runs them.
    void make_cast(mm_context* context, c_app_data* app_data);
    void find_dialogues();
    void make_points_of_interest(mm_context* context);
    void make_lift(mm_context* context);
    void make_trains(mm_context* context);
    void load_passenger_views(mm_context* context);
    void make_passenger(mm_context* context, int index);
    void resume_checkpoint(mm_context* context, c_app_data* app_data, int checkpoint);

    // The ticket search's buttons: a trigger and a ticket button for every
    // passenger, and all of them taken away again.
    void start_ticket_search(mm_context* context);
    void end_ticket_search();

    // Per-tick steps, in the order update_level runs them.
    void step_ending();
    void step_underground_train();
    void step_train();
    void step_ticket_search_end(mm_context* context, c_app_data* app_data);
    void step_vimsel();
    void step_passengers();

    // The character made playable and appended to the party.
    void join_party(c_scene_character_object* character);
    // Vimsel's leader, or null.
    c_scene_character_object* vimsel_leader() const;

    c_dialogue_script script;

    c_scene_character_object* brask = nullptr;
    c_scene_character_object* lirenne = nullptr;
    c_scene_character_object* kovrin = nullptr;
    c_scene_character_object* vimsel = nullptr;

    c_dialogue_sequence* dialogue1 = nullptr;
    c_dialogue_sequence* dialogue2 = nullptr;
    c_dialogue_sequence* documents = nullptr;
    c_dialogue_sequence* dialogue3 = nullptr;
    c_dialogue_sequence* dialogue6 = nullptr;
    c_dialogue_sequence* dialogue7 = nullptr;
    c_dialogue_sequence* arcade_observation1 = nullptr;
    c_dialogue_sequence* arcade_observation2 = nullptr;
    c_dialogue_sequence* print_shop = nullptr;
    c_dialogue_sequence* arts_academy = nullptr;

    c_scene_entity_object* entity_bruneth = nullptr;
    c_scene_entity_object* entity_certificates = nullptr;
    c_scene_entity_object* entity_platform = nullptr;
    c_scene_entity_object* entity_underground = nullptr;
    c_scene_entity_object* secondary_arcade1 = nullptr;
    c_scene_entity_object* secondary_arcade2 = nullptr;
    c_scene_entity_object* secondary_printing = nullptr;
    c_scene_entity_object* secondary_academy = nullptr;

    c_scene_position_trigger* trigger_intro = nullptr;
    c_scene_lift* lift = nullptr;

    c_scene_mesh_model_instance* train = nullptr;
    c_scene_path_node* train_node1 = nullptr;
    c_scene_path_node* train_node2 = nullptr;
    bool train_departing = false;
    float train_base_x = 0.0f;
    float train_offset = 0.0f;
    float train_speed = 0.0f;

    c_scene_mesh_model_instance* underground_train = nullptr;
    bool underground_arriving = false;
    float underground_base_x = 0.0f;
    float underground_offset = 0.0f;

    bool ending = false;
    unsigned ending_ticks = 0;

    bool ticket_search = false;
    unsigned tickets_found = 0;

    bool vimsel_follows_lirenne = false;
    bool vimsel_follows_kovrin = false;
    // Vimsel, come to a stop inside someone, walks on to a free spot.
    bool vimsel_making_room = false;

    mm_array<passenger> passengers;
    mm_array<mm_vec3> waypoints;
    mm_model passenger_side[PASSENGER_LOOKS];
    mm_model passenger_quarter[PASSENGER_LOOKS];

    mm_material_basic_color_texture material_tickets;
    c_sound train_sound;
};

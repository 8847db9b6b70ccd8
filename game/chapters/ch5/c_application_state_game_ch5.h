// c_application_state_game_ch5: chapter 5, the factory: Lirenne meets
// Tobel, takes the lift to the roof and is captured at the speech point; the
// pair break out of their cells through the trapdoor, carry the machinery
// away with the gantry crane, roll the cart into the molten zinc and tip the
// crucible; in the cooling control room Tobel closes valves until the
// tower's pipes run dry and it burns, and Lirenne escapes past it. A fire
// alarm anyone may pull from the sabotage on sends the factory's workers to
// the two exits.
//
// Checkpoints 1, 2 and 4 are saved when their talk is allowed to start, 3
// after the crucible has tipped and 5 when Lirenne passes the tower; resuming
// one places the characters and replays the end of its talk. The props are
// not saved: on resuming they stand where the level puts them.
//
// Pointers into the scene, its machinery, the script and the in-world layer
// are borrowed; the script and the valve records are the chapter's own.
// Built empty (no GL call); everything is made by setup_level. A name the
// level or script lacks is reported by its lookup, and everything that needs
// it is skipped. Main thread only.
#pragma once

#include "game/play/c_scene_ui_rect.h"
#include "game/records/c_dialogue_script.h"
#include "game/states/game/c_application_state_game.h"
#include "game/world/audio/c_sound_positional.h"
#include "engine/core/mm_array.h"
#include "engine/core/mm_paged_array.h"
#include "engine/math/mm_transform.h"
#include "engine/math/mm_vec3.h"

class c_scene_attached_body;
class c_scene_audio_ambient;
class c_scene_crane;
class c_scene_lift;
class c_scene_light_omni;
class c_scene_mesh_model_instance;
class c_scene_path_node;
class c_scene_physics_box;
class c_scene_position_flipbook;
class c_scene_ui_element_multibox;
class mm_texture;
struct c_scene_sprite;

class c_application_state_game_ch5 : public c_application_state_game {
public:
    // The dialogues, in the order they are looked up.
    enum : int {
        LIRENNETOBEL1,
        OSZLAN1,
        OSZLAN2,
        ESCAPE1,
        MACHINERYDESTRUCT1,
        PUZZLE1TROLLEY,
        PUZZLE1MOLTENZINC,
        MACHINERYDESTRUCT3,
        FINALDIALOGUE,
        FINALDIALOGUE2,
        ROOFOBSERVATION1,
        ROOFOBSERVATION2,
        ROOFOBSERVATION3,
        FACTORYOBS1,
        MACHINERYOBS1,
        MACHINERYOBS2,
        DIALOGUE_COUNT,
    };
    // The points of interest, in the order they are made.
    enum : int {
        POI_SPEECH,
        POI_IMPORTANT_MACHINERY,
        POI_COOLING_CONTROLROOM,
        POI_ESCAPE_ROAD,
        POI_CRANE_CONTROL,
        POI_VALVE_WHEELS,
        POI_ROLLER_CONTROL,
        POI_CRUCIBLE_CONTROL,
        POI_FIRE_ALARM,
        POI_MACHINE_OBS_1,
        POI_MACHINE_OBS_2,
        POI_COUNT,
    };
    enum : int {
        VALVE_COUNT = 6,
        PIPE_COUNT = 4, // the source and the three pipes to the fans
        PIPE_FRAMES = 3,
        FAN_COUNT = 3,
        WHEEL_COUNT = 4,
        FLAME_COUNT = 3,
        ALARM_TICKS = 2000,
        CAPTURE_GUARD_ENTERS = 1,
        CAPTURE_BLACK_FROM = 400, // black after this tick ...
        CAPTURE_CELLS = 410,
        CAPTURE_OSZLAN_ENTERS = 700, // ... up to this one, then the fade in
        CAPTURE_CLEAR = 1000,
        CAPTURE_END = 1200, // "Oszlan2" on the tick after
        EVACUATION_INTERVAL = 30, // ticks between two orders, exclusive
        EVACUATION_TICKS = 600,
        WORKER_TYPE = 12,
        TOBEL_TYPE = 4,
        PASSENGER_TYPE = 10,
    };
    static constexpr float OBJECTIVE_RAISE = 3.6f;
    static constexpr float NEAR_DISTANCE = 10.0f;
    static constexpr float BUTTON_REACH = 2.0f;
    static constexpr float ROOF_TRIGGER_RADIUS = 2.0f;
    static constexpr float SPEECH_TRIGGER_RADIUS = 6.0f;
    static constexpr float FOLLOW_RUN_DISTANCE_SQ = 30.0f;
    static constexpr float FOLLOW_WALK_DISTANCE_SQ = 3.0f;
    static constexpr float OSZLAN_ARRIVED_DISTANCE_SQ = 4.0f;
    static constexpr float ALARM_LIGHT_BASE = 21.7f;
    static constexpr float ALARM_LIGHT_SWING = 20.0f;
    static constexpr float ALARM_LIGHT_RATE = 0.25f;
    static constexpr float ALARM_LIGHT_REST = 1.7f;
    static constexpr float SOUND_RANGE = 20.0f;
    static constexpr float CART_LOOP_RADIUS = 15.0f;

    // One valve of the cooling tower; valve i is record i - 1 of valves.
    struct valve {
        mm_vec3 position = {0.0f, 0.0f, 0.0f};
        c_scene_ui_element_multibox* marker = nullptr;
        bool closed = false;
        c_scene_sprite* light_open = nullptr;
        c_scene_sprite* light_closed = nullptr;
    };

    c_application_state_game_ch5();
    ~c_application_state_game_ch5() override;

    void load_level(mm_context* context, c_app_data* app_data) override;
    void setup_level(mm_context* context, c_app_data* app_data) override;
    bool can_start_dialogue(mm_context* context, c_app_data* app_data, c_dialogue_sequence* dialogue) override;
    void on_dialogue_end(mm_context* context, c_app_data* app_data, c_dialogue_sequence* dialogue) override;
    void update_level(mm_context* context, c_app_data* app_data) override;
    void on_trigger(mm_context* context, c_app_data* app_data, c_scene_position_trigger* trigger) override;
    void show_title(mm_context* context, c_app_data* app_data, mm_string* text) override;

    // The cooling tower: pipe_flow and fan_on from the valves, the fire when
    // pipes 1 to 3 are dry; and the tower's burning state.
    void update_pipe_flow();
    void start_tower_fire();

    // The opening, capture and breakout.
    void setup_lift(mm_context* context);
    void end_lirenne_tobel(mm_context* context, c_app_data* app_data);
    void end_oszlan2(mm_context* context, c_app_data* app_data);
    void end_escape(mm_context* context, c_app_data* app_data);
    // The cell trapdoor unlocked, opened and given to the party, as "Escape1"
    // leaves it.
    void open_cell_trapdoor(mm_context* context);
    void step_speech_arrival(mm_context* context, c_app_data* app_data);
    void step_capture(mm_context* context, c_app_data* app_data);
    void step_oszlan_leaving();
    void step_lift_arrival();
    void step_tobel_following();

    // The fire alarm and the workers.
    void setup_alarm(mm_context* context);
    void setup_workers();
    void offer_alarm(mm_context* context);
    void pull_alarm();
    void step_evacuation();
    void step_alarm(mm_context* context);

    // The crane, the cart and the crucible.
    void setup_cart(mm_context* context);
    void setup_crane(mm_context* context);
    void end_machinerydestruct1(mm_context* context, c_app_data* app_data); // the crane's part
    void end_moltenzinc(mm_context* context);
    void press_roller(mm_context* context, c_app_data* app_data);
    void press_crucible(mm_context* context, c_app_data* app_data);
    void step_sabotage_objective(mm_context* context, c_app_data* app_data);
    // The hook and the cargo as the camera faces them.
    c_scene_ui_rect carried_area() const;
    void step_crane_raise();
    void step_cart_drive();
    void step_cart_follow();
    void step_zinc_line(mm_context* context);
    void step_crucible(mm_context* context, c_app_data* app_data);
    void step_cargo_pick(mm_context* context);
    void step_cargo_drop(mm_context* context);

    // The cooling tower and the escape.
    void setup_tower(mm_context* context);
    void setup_fire(mm_context* context);
    void end_machinerydestruct3(mm_context* context, c_app_data* app_data);
    void end_finaldialogue(mm_context* context, c_app_data* app_data);
    void end_finaldialogue2(mm_context* context, c_app_data* app_data);
    void press_valve_wheels(mm_context* context, c_app_data* app_data);
    // Valve index 0 to 5.
    void press_valve(mm_context* context, c_app_data* app_data, int index);
    void step_tobel_at_valves();
    void step_fire_light();
    void step_fans();
    void step_tower_escape(mm_context* context, c_app_data* app_data);
    void step_fire_watch(mm_context* context, c_app_data* app_data);
    void step_pipe_lights();

    c_dialogue_script script;

    c_scene_character_object* lirenne = nullptr;
    c_scene_character_object* tobel = nullptr;
    c_scene_character_object* oszlan = nullptr;
    c_scene_character_object* capture_guard = nullptr;
    c_dialogue_sequence* dialogues[DIALOGUE_COUNT] = {};
    c_scene_entity_object* points[POI_COUNT] = {};
    c_scene_door_object* front_door = nullptr;
    c_scene_door_object* cell_trapdoor = nullptr;

    // Trigger ids: null until made, and again once used.
    c_scene_position_trigger* trigger_speech = nullptr;
    c_scene_position_trigger* trigger_trapdoor = nullptr;
    c_scene_position_trigger* trigger_valve_wheels = nullptr;
    c_scene_position_trigger* trigger_roller = nullptr;
    c_scene_position_trigger* trigger_crucible = nullptr;
    c_scene_position_trigger* trigger_valves[VALVE_COUNT] = {};
    c_scene_position_trigger* trigger_fire_alarm = nullptr;
    c_scene_position_trigger* trigger_cooling_tower = nullptr;
    c_scene_position_trigger* trigger_chimneys = nullptr;
    c_scene_position_trigger* trigger_vents = nullptr;
    c_scene_position_trigger* trigger_vehicle_factory = nullptr;

    c_scene_mesh_model_instance* crucible = nullptr;
    mm_transform crucible_base;
    c_scene_mesh_model_instance* cart = nullptr;
    c_scene_mesh_model_instance* cart_wheels[WHEEL_COUNT] = {};
    mm_vec3 cart_wheel_offsets[WHEEL_COUNT];
    c_scene_physics_box* cart_box = nullptr;
    mm_vec3 cart_box_offset;
    // The x the cart's position passes into the zinc: 2 short of the
    // crucible as the level places it (34 with no crucible).
    float zinc_line_x = 34.0f;
    c_scene_lift* lift = nullptr;
    c_scene_light_omni* alarm_light = nullptr;
    unsigned int alarm_ticks = 0;
    c_scene_audio_ambient* alarm_loop = nullptr;
    c_scene_crane* crane = nullptr;
    c_scene_attached_body* cargo = nullptr;
    mm_vec3 cargo_pick_point;
    mm_vec3 cargo_drop_point;
    mm_vec3 tower_escape_point;
    mm_owning_paged_array<valve> valves;
    c_scene_sprite* pipe_lights_on[PIPE_COUNT][PIPE_FRAMES] = {};
    c_scene_sprite* pipe_lights_off[PIPE_COUNT] = {};
    unsigned int pipe_light_ticks = 0;
    bool pipe_flow[PIPE_COUNT] = {};
    c_scene_mesh_model_instance* fans[FAN_COUNT] = {};
    float fan_speed[FAN_COUNT] = {};
    float fan_angle[FAN_COUNT] = {};
    bool fan_on[FAN_COUNT] = {};
    c_scene_light_omni* cooling_light_1 = nullptr;
    c_scene_light_omni* cooling_light_2 = nullptr;
    c_scene_light_omni* cooling_alarm_1 = nullptr;
    c_scene_light_omni* cooling_alarm_2 = nullptr;
    c_scene_light_omni* fire_light = nullptr;
    mm_vec3 fire_light_colour;

    // Stage flags and counters.
    bool awaiting_speech_arrival = false;
    bool capture_running = false;
    unsigned int capture_ticks = 0;
    bool oszlan_leaving = false;
    bool awaiting_lift = false;
    bool tobel_following = false;
    bool awaiting_cargo_pick = false;
    bool awaiting_cargo_drop = false;
    bool holding_crane_raise = false;
    bool show_sabotage_objective = false;
    bool cart_rolling = false;
    bool crucible_tipping = false;
    unsigned int crucible_ticks = 0;
    unsigned int valve_keys = 0;
    bool valves_active = false;
    bool tower_on_fire = false;
    bool awaiting_tower_escape = false;
    bool tobel_at_valves = false;
    unsigned int tobel_valve_ticks = 0;

    c_scene_audio_ambient* fire_loop = nullptr;
    c_scene_audio_ambient* cart_loop = nullptr;
    c_sound_positional cart_hit_sound;
    c_sound_positional chalice_sound;
    mm_array<c_scene_character_object*> workers;
    bool workers_leaving = false;
    unsigned int evacuation_ticks = 0;
    unsigned int last_evacuation_order = 0;
    mm_vec3 exit_left;
    mm_vec3 exit_right;
    c_scene_position_flipbook* flames[FLAME_COUNT] = {};
    mm_texture* fire_texture = nullptr;
    c_scene_path_node* node_start_a = nullptr;
    c_scene_path_node* node_start_b = nullptr;
    c_scene_path_node* node_tower_1a = nullptr;
    c_scene_path_node* node_tower_1b = nullptr;
    c_scene_path_node* node_tower_2a = nullptr;
    c_scene_path_node* node_tower_2b = nullptr;

private:
    void setup_checkpoint(mm_context* context, c_app_data* app_data, int checkpoint);
    void place(c_scene_character_object* character, const char* position_name);
    // Tobel playable and in the party after Lirenne.
    void join_tobel();
    // A chat button with the examine icon on the point for the dialogue;
    // nothing when either is missing.
    void examine_button(mm_context* context, int point, int dialogue);
    // A record appended to the scene's trigger list that never fires by
    // position: a trigger button's id.
    c_scene_position_trigger* add_dummy_trigger(const mm_vec3& centre);
};

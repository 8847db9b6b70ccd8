// c_scene_character_object: one person of the level: a party member, a
// guard or a bystander.
//
// A character stands on the path network through its walker and is steered
// by an action (walk, run, patrol, investigate, go and wait, search,
// approach, shoot, take down) that plans movements with go_to; each step
// runs motion, weapon, animation and action in that order (update). Facing
// means facing +x (walker.facing true) or -x; y is up.
//
// Ownership: the character owns its name, keys, chat states and visual. The
// overhead element and warning bar belong to the in-world layer; the
// character only places them, and on death marks them finished and forgets
// them. torch_spot and torch_glow belong to the scene's light set while
// lit. victim and patrol_route point at objects the scene owns.
//
// Phases and clocks are 16-bit and wrap; speeds are path distance per step.
// Main thread only.
#pragma once

#include "game/world/characters/c_scene_character_alert.h"
#include "game/world/characters/c_scene_character_walk.h"
#include "game/world/c_scene_character_visual.h"
#include "game/world/c_scene_faction.h"
#include "game/world/c_scene_path_walker.h"
#include "game/world/c_scene_shot.h"
#include "engine/core/mm_array.h"
#include "engine/core/mm_list.h"
#include "engine/math/mm_mat3.h"
#include "engine/core/mm_string.h"
#include "engine/math/mm_vec3.h"

#include <cstdint>

class c_app_data;
class c_dialogue_sequence;
class c_scene;
class c_scene_audio;
class c_scene_character;
class c_scene_light;
class c_scene_light_omni;
class c_scene_light_spot;
class c_scene_muzzle_flash;
class c_scene_noise;
class c_scene_route_object;
class c_scene_ui_button_chat;
class c_scene_ui_element_multibox;
class c_scene_ui_element_warning_bar;
class mm_context;

enum c_scene_character_action : int32_t {
    C_SCENE_CHARACTER_ACTION_NONE = 0,
    C_SCENE_CHARACTER_ACTION_WALK_TO = 1,
    C_SCENE_CHARACTER_ACTION_RUN_TO = 2,
    C_SCENE_CHARACTER_ACTION_PATROL = 3,
    C_SCENE_CHARACTER_ACTION_INVESTIGATE = 4,
    C_SCENE_CHARACTER_ACTION_GO_AND_WAIT = 5,
    C_SCENE_CHARACTER_ACTION_SEARCH = 6,
    C_SCENE_CHARACTER_ACTION_APPROACH = 7,
    C_SCENE_CHARACTER_ACTION_SHOOT = 8,
    C_SCENE_CHARACTER_ACTION_TAKE_DOWN = 9,
};

typedef mm_array<c_scene_shot> c_scene_shot_list;

class c_scene_character_object : public c_scene_character_walk {
public:
    // A body slides down its link for this many steps after death; one
    // whose death_frames is already here lies still.
    static const int32_t SLIDE_FRAMES = 120;
    // The floor over a figure is looked for from its chest up.
    static constexpr float CEILING_LOOK_FROM = 1.0f;

    // Identity orientation, faction 1, both multipliers 1, all else zero.
    c_scene_character_object();
    c_scene_character_object(const c_scene_character_object&) = delete;
    c_scene_character_object& operator=(const c_scene_character_object&) = delete;

    // One step: a body's slide, or a living character's motion, weapon,
    // animation and action; then the overhead marks follow.
    void update(mm_context* context, c_app_data* app_data, c_scene_audio* audio, c_scene_noise* noise,
                c_scene* scene, c_scene_muzzle_flash* muzzle_flashes, c_scene_shot_list* shots);
    void kill(mm_context* context, c_scene_audio* audio);

    // Key names compare byte for byte; duplicates are kept.
    bool has_key(const mm_string& key_name) const;
    void add_key(const mm_string& key_name);
    // Lights or puts out the torch pair; nothing when already so.
    void set_torch(mm_context* context, c_scene_light* lights, bool on);
    // A chat button on the overhead element's bar, at the current position;
    // null when the character has no overhead element.
    c_scene_ui_button_chat* add_chat_button(mm_context* context, c_dialogue_sequence* dialogue);

    // Action starters.
    void cancel_action();
    void walk_to(mm_vec3 point);
    void run_to(mm_vec3 point);
    void start_patrol();
    void investigate(mm_vec3 point, bool run);
    void go_and_wait(mm_vec3 point);
    // Ignored while the character is on a ladder.
    void take_down(c_scene_character_object* target);

    void update_action(mm_context* context, c_app_data* app_data, c_scene_muzzle_flash* muzzle_flashes,
                       c_scene_audio* audio, c_scene_noise* noise, c_scene_shot_list* shots);
    void update_animation(mm_context* context, c_scene_audio* audio, c_scene_noise* noise, c_scene* scene);
    void update_weapon();
    // Turns and raises the aim toward point (a step at a time); true once
    // the aim has arrived.
    bool aim_at(mm_vec3 point);
    // The shot the pistol would fire as the arm is posed now: from the
    // muzzle, along the aim.
    c_scene_shot aimed_shot();
    // The shot appended to shots.
    c_scene_shot* fire(mm_context* context, c_scene_muzzle_flash* muzzle_flashes, c_scene_audio* audio,
                       c_scene_noise* noise, c_scene_shot_list* shots);

    // The guard step: sight, hearing and torch light fill the awareness
    // meter and move the alert level, which gives the guard its orders.
    // Runs after every character has moved, so it perceives this step's
    // footsteps, shots and torch spots.
    static void update_guard_ai(mm_context* context, c_app_data* app_data, c_scene_character* characters,
                                c_scene_character_object* guard, c_scene* scene, c_scene_noise* noise,
                                c_scene_muzzle_flash* muzzle_flashes, c_scene_audio* audio,
                                c_scene_shot_list* shots);
    // Whether this guard, as he stands and faces now, would see a party
    // member standing at feet off any cover node.
    bool would_see(c_scene* scene, const mm_vec3& feet) const;
    // How far this guard sees at his alert level now.
    float sight_range() const;
    // The guard's alert level changes. Suspicious: investigates point at
    // walking pace, with a suspicious sound unless it already was.
    static void become_suspicious(mm_context* context, mm_vec3 point, c_scene_character_object* guard,
                                  c_scene_audio* audio);
    // Alarmed: stops, wants the pistol, plays an alarm sound.
    static void become_alarmed(mm_context* context, mm_vec3 point, c_scene_character_object* guard,
                               c_scene_audio* audio);
    // Calm: back on patrol.
    static void calm_down(c_scene_character_object* guard);
    // Searching: walks to point and searches around it.
    static void start_search(mm_vec3 point, c_scene_character_object* guard);

    // Squared 3D distance between the two feet positions.
    float distance_sq(const c_scene_character_object& other) const;

    mm_mat3 orientation;
    mm_string name;
    c_scene_faction faction = c_scene_faction::guards;
    bool dead = false;
    bool torch_on = false;
    int32_t death_frames = 0;
    c_scene_ui_element_multibox* overhead_element = nullptr;
    c_scene_ui_element_warning_bar* warning_bar = nullptr;
    mm_owning_list<int32_t> chat_states; // one zero word per chat button
    // Kept for the game state, which sets and reads them: the running pace
    // chosen for a party member's orders, and its place in the party.
    bool run_selected = false;
    int32_t character_index = 0;
    // Set while a scripted scene makes this party member a bystander, so no
    // guard notices him: he still counts his time near guards (crouch_timer).
    bool hidden_in_scene = false;
    // A figure the chapter cannot go on without: its death fails the
    // chapter, and outside the party no guard fires while it stands first
    // in his line of fire.
    bool needed = false;
    // A figure outside the party that makes room for it by itself (a
    // companion following a member): members never give way to it.
    bool makes_room_itself = false;
    // What surrounded the character when its last search for a free spot
    // to step aside to found none, so the search waits until it changes;
    // 0 after a search that found one.
    uint64_t no_free_spot_key = 0;
    // World steps the search waits for, though nothing it reads changes.
    int32_t no_free_spot_wait = 0;
    // What the story's last walk for him read (as one number) and where it
    // sent him: he is not sent again while that holds (c_chapter_helpers::
    // walk_apart). 0 before any.
    uint64_t sent_key = 0;
    mm_vec3 sent_goal;
    float awareness = 0.0f;
    int32_t alert_level = C_SCENE_CHARACTER_ALERT_CALM; // c_scene_character_alert
    mm_vec3 last_known_point;
    int32_t ai_frames = 0;
    int32_t think_delay = 0; // frames
    int32_t alert_frames = 0;
    int32_t crouch_timer = 0; // frames
    int32_t action = C_SCENE_CHARACTER_ACTION_NONE;
    int32_t action_stage = 0;
    int32_t action_timer = 0; // frames
    int32_t search_frames = 0;
    c_scene_route_object* patrol_route = nullptr;
    int32_t route_point_index = 0;
    mm_vec3 action_target;
    c_scene_character_object* victim = nullptr;
    bool investigate_running = false;
    int32_t wanted_item = 0; // 0 nothing (torch hand), 1 pistol
    int32_t frames_since_shot = 0;
    mm_array<mm_string> keys;
    c_scene_light_spot* torch_spot = nullptr;
    c_scene_light_omni* torch_glow = nullptr;
    uint16_t anim_clock = 0;
    c_scene_character_visual visual;
    float noise_multiplier = 1.0f;

protected:
    void on_turn_around() override;

private:
    void update_body(mm_context* context, c_scene_audio* audio);
    void throw_torch_spot(c_scene* scene, c_scene_noise* noise);
};

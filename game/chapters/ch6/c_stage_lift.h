// c_stage_lift and c_stage_lift_pair: the opera stage's counterweighted
// platforms. A platform moves straight up or down between its lower and
// upper stop, carrying its two path nodes, its wheel, its sandbag and a
// point of interest; a pair sends both of its platforms to their other stops
// at once, with the pulley's start sound, loop and end sound. Whether a pair
// may move (the weights on it) is the chapter's call, not the pair's.
//
// A platform takes the level's "props/stagelift01.mmm",
// "props/stageliftwheel.mmm" and "props/ophsandbag.mmm" meshes nearest to
// x = 0 (each taken mesh leaves the level, so the next platform takes the
// next nearest) and the path nodes "lpp<N>1", "lpp<N>2" and the landings
// "lpa<N>l1", "lpa<N>l2", "lpa<N>u1", "lpa<N>u2". Whatever the level lacks
// stays null and every step that needs it is skipped (without its first
// node a platform starts at height 0).
//
// Neither class owns what it points to: the models belong to the scene's
// mesh set, the nodes to its path network, the carried point to its entity
// list, the loop to its audio. Plain classes: the chapter holds a pair by
// value, calls init once from its set-up and update once per tick. Main
// thread only.
#pragma once

#include "game/world/audio/c_sound_positional.h"
#include "engine/math/mm_vec3.h"

class c_scene;
class c_scene_audio_ambient;
class c_scene_entity_object;
class c_scene_mesh_model_instance;
class c_scene_path;
class c_scene_path_node;
class mm_context;

class c_stage_lift {
public:
    // Velocity is multiplied by this every moving tick, before it speeds up.
    static const float VELOCITY_DAMPING;
    // A platform stops once its target is this close (it is not snapped).
    static const float STOP_TOLERANCE;
    // Velocity gains the distance to the target times this per tick.
    static const float ACCELERATION;
    // Velocity is held within -SPEED_LIMIT .. SPEED_LIMIT per tick.
    static const float SPEED_LIMIT;
    // The wheel turns this many radians per unit of height.
    static const float WHEEL_RATIO;
    // The slab as the level draws it: this deep either side of its nodes'
    // line and this thick under its floor.
    static constexpr float SLAB_HALF_DEPTH = 1.0f;
    static constexpr float SLAB_THICKNESS = 0.2f;

    // Platform number (1 to 4) picks the node names and the stop heights:
    // 3 and 4 from "lpa3l2"/"lpa3u2", any other from "lpa2l2"/"lpa2u2".
    void init(c_scene* scene, int number);
    // One tick of motion; nothing while standing.
    void update();
    // Removes the links between the platform nodes and the landings of the
    // stop it stands at.
    void unlink(c_scene_path* paths);
    // Links the platform nodes to the landings of the stop at_upper names.
    void link();

    c_scene_mesh_model_instance* platform_model = nullptr;
    c_scene_mesh_model_instance* wheel_model = nullptr;
    // Shown while a sandbag lies on the platform; hidden at start.
    c_scene_mesh_model_instance* sandbag_model = nullptr;
    c_scene_path_node* platform_node_1 = nullptr;
    c_scene_path_node* platform_node_2 = nullptr;
    c_scene_path_node* lower_landing_1 = nullptr;
    c_scene_path_node* lower_landing_2 = nullptr;
    c_scene_path_node* upper_landing_1 = nullptr;
    c_scene_path_node* upper_landing_2 = nullptr;
    // Rides with the platform, bubble and all; set by the owner after init.
    c_scene_entity_object* carried_point = nullptr;
    // The stop it stands at, or is moving to: 1 upper, 0 lower.
    int at_upper = 0;
    float height = 0.0f;
    float velocity = 0.0f; // height per tick
    float target_height = 0.0f;
    float lower_height = 0.0f;
    float upper_height = 0.0f;
    float wheel_angle = 0.0f; // radians
    bool moving = false;
};

class c_stage_lift_pair {
public:
    static const char* const START_SOUND;
    static const char* const LOOP_SOUND;
    static const char* const END_SOUND;
    // The start and end sounds are heard this far from the pulley.
    static const float SOUND_RANGE;
    // The loop's inner box around the pulley point.
    static const float LOOP_RADIUS;

    c_stage_lift_pair() = default;
    ~c_stage_lift_pair();
    c_stage_lift_pair(const c_stage_lift_pair&) = delete;
    c_stage_lift_pair& operator=(const c_stage_lift_pair&) = delete;

    // The platforms numbered first and second, the two sounds, the pulley
    // point between the platforms and the loop there, muted.
    void init(mm_context* context, c_scene* scene, int first_number, int second_number);
    // One tick of both platforms; the end sound once both have stopped.
    void update(mm_context* context, c_scene* scene);
    // Sends each platform to its other stop and starts the pulley's sounds;
    // false, with nothing done, while either platform still moves.
    bool toggle(mm_context* context, c_scene* scene);

    c_stage_lift first;
    c_stage_lift second;
    c_sound_positional start_sound;
    c_sound_positional end_sound;
    mm_vec3 pulley_point;
    c_scene_audio_ambient* loop = nullptr;
    bool loop_on = false;
};

// c_cable_car: the monastery's cable car. It turns the level's car props (a
// body, a grip and four wheels) into movable model instances, reads its
// track from the sixteen named positions "cc01" to "cc16" and, once its
// owner sets moving, carries the body, grip, wheels, its two path nodes
// "cc01"/"cc02" and the nearest omni light along the track at a fixed speed,
// tilting the grip and wheels with the track's slope. At the last point it
// stops for good and links "cc02" to the upper station's "cc_exit".
//
// Whatever the level lacks stays null and is skipped: a car without its
// light carries none, one without its nodes links nothing, a missing track
// point stays at the origin (the position lookup reports it).
//
// A plain record the chapter holds by value; it owns nothing (instances,
// nodes and light belong to the scene). init once after the level is
// loaded, update once per tick. Main thread only.
#pragma once

#include "engine/math/mm_vec3.h"

class c_scene;
class c_scene_light_omni;
class c_scene_mesh_model_instance;
class c_scene_path_node;
class mm_context;

class c_cable_car {
public:
    static const int POINT_COUNT = 16;
    static const int SEGMENT_COUNT = POINT_COUNT - 1;
    static const int WHEEL_COUNT = 4;
    // Track units per tick.
    static const float SPEED;
    static const char* const BODY_MESH;
    static const char* const GRIP_MESH;
    static const char* const WHEEL_MESH;

    void init(mm_context* context, c_scene* scene);
    // One tick of travel; nothing while standing.
    void update(mm_context* context);

    c_scene_mesh_model_instance* car = nullptr;
    c_scene_mesh_model_instance* grip = nullptr;
    c_scene_mesh_model_instance* wheels[WHEEL_COUNT] = {};
    // Each wheel's place relative to the grip, taken while the grip is level.
    mm_vec3 wheel_offsets[WHEEL_COUNT] = {};
    mm_vec3 points[POINT_COUNT] = {};
    // Slope at each point in radians, 0 at both ends.
    float angles[POINT_COUNT] = {};
    float lengths[SEGMENT_COUNT] = {};
    int segment = 0;
    float fraction = 0.0f;
    c_scene_path_node* node_entrance = nullptr;
    c_scene_path_node* node_car_1 = nullptr;
    c_scene_path_node* node_car_2 = nullptr;
    c_scene_path_node* node_exit = nullptr;
    c_scene_light_omni* light = nullptr;
    bool moving = false;
    mm_vec3 car_position = {};
};

// c_scene_lift: a lift carrying characters between floors of the path
// network: a cabin and a counterweight moving against each other on cables
// over three pulleys, the cabin's three path nodes carried along, a cabin
// marker with one button per other floor, a call button at every other
// floor, a running loop and, maybe, a spot light riding with the cabin.
//
// A lift is standing (target null: buttons shown, the cabin's node serving
// the current floor linked both ways to that floor's node, the loop muted)
// or travelling (target set: no buttons, the cabin unlinked from every
// floor). call starts a journey, the arrival in update ends it, set_floor
// places the lift at once. A standing lift may hold a call that waits for
// its doorways to clear (call_waiting, kept by c_floor_riders): it shows
// no buttons meanwhile. Velocities are in units per world step, positive
// upwards; pulley_angle in radians.
//
// Owned by c_scene_machinery and filled by the chapter script that builds
// it. The models, nodes, emitter, light and markers belong to their own
// parts of the scene; the lift owns only the buttons it puts into the
// markers' bars (the bars delete them) and no GPU object: the cable buffer
// belongs to the context's resource queue. Main thread only.
#pragma once

#include "game/world/machinery/c_scene_lift_floor.h"
#include "engine/core/mm_array.h"
#include "engine/gpu/mm_quad_batch.h"
#include "engine/gpu/mm_vertex_format.h"

#include <cstdint>

class c_scene_audio;
class c_scene_audio_ambient;
class c_scene_light_spot;
class c_scene_mesh_model_instance;
class c_scene_path;
class c_scene_path_node;
class c_scene_ui_element_multibox;
class mm_context;
class mm_material;
class mm_texture;

class c_scene_lift {
public:
    enum : uint32_t {
        CABLE_VERTEX_MASK = mm_vertex_format::POSITION | mm_vertex_format::COORD0 | mm_vertex_format::NORMAL |
                            mm_vertex_format::TANGENT | mm_vertex_format::BITANGENT, // 117
        CABLE_COUNT = 4,
    };

    c_scene_lift() = default;
    c_scene_lift(const c_scene_lift&) = delete;
    c_scene_lift& operator=(const c_scene_lift&) = delete;

    // Keeps the three pointers and builds the four cables' buffer (queued
    // for loading), laid out for where the pulleys are now.
    void init_cables(mm_context* context, mm_texture* colour, mm_texture* normal, mm_material* call);
    // Cables from the top pulley's height down to the cabin pulley (two) and
    // the counterweight pulley (two), 0.86 apart about each.
    void update_cables();
    // Starts a journey to floor; nothing while travelling or for a floor not
    // below the floor count. The current floor may be called.
    void call(mm_context* context, uint32_t floor, c_scene_path* paths, c_scene_audio* audio);
    // Places the lift at floor (the last floor for any number past it) at
    // once, standing; the pulleys keep their angle. Nothing without floors.
    void set_floor(mm_context* context, c_scene_path* paths, uint32_t floor);
    // One call button per floor but the current one, in the cabin's marker
    // and in that floor's marker.
    void create_buttons(mm_context* context);
    // Deletes every button of the cabin's marker and of every floor's marker.
    void clear_buttons();
    // One world step of the journey.
    void update(mm_context* context, c_scene_audio* audio);

    // The cabin's node that serves floor (by its uses_node_a).
    c_scene_path_node* cabin_node_for(const c_scene_lift_floor& floor) const;
    // The cabin's other side node, which joins floor's far_node.
    c_scene_path_node* far_cabin_node_for(const c_scene_lift_floor& floor) const;
    // The node cabin_node_for(floor) joins: the floor's door_node, else its
    // node.
    static c_scene_path_node* door_node_for(const c_scene_lift_floor& floor);

    mm_array<c_scene_lift_floor> floors;
    c_scene_mesh_model_instance* cabin = nullptr;
    c_scene_mesh_model_instance* counterweight = nullptr;
    c_scene_mesh_model_instance* top_pulley = nullptr;
    c_scene_mesh_model_instance* cabin_pulley = nullptr;
    c_scene_mesh_model_instance* counterweight_pulley = nullptr;
    c_scene_path_node* cabin_node_a = nullptr;
    c_scene_path_node* reference_node = nullptr; // the buttons stand here; floors are reached at its height
    c_scene_path_node* cabin_node_b = nullptr;
    float velocity = 0.0f;
    uint32_t current_floor = 0;
    uint32_t target_floor = 0;
    c_scene_lift_floor* target = nullptr; // into floors; null while standing
    c_scene_light_spot* light = nullptr;
    mm_material* call_material = nullptr;
    mm_quad_batch cables;
    mm_texture* cable_colour = nullptr;
    mm_texture* cable_normal = nullptr;
    c_scene_audio_ambient* ambient = nullptr;
    float pulley_angle = 0.0f;
    c_scene_ui_element_multibox* cabin_element = nullptr;
    // A call that waits for the cabin's doorways to clear before the lift
    // leaves for waiting_floor, and the world steps it has waited
    // (c_floor_riders::call_lift); set_floor drops it.
    bool call_waiting = false;
    uint32_t waiting_floor = 0;
    int32_t waited_steps = 0;

private:
    // The cabin and its pulley, nodes, marker and light by dy; the
    // counterweight and its pulley by -dy.
    void move_by(float dy);
    // The emitter's boxes about the cabin's position.
    void centre_ambient();
    void play_at_cabin(mm_context* context, c_scene_audio* audio, bool arriving);
};

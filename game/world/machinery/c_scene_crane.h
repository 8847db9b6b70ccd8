// c_scene_crane: a winch: a carriage (crane_body) sliding along world x on a
// slider, a rope body hanging from it on the upper hinge and a hook body
// hanging from the rope on the lower hinge. Four held controls drive it:
// move_left and move_right slide the carriage, raise and lower wind the rope
// in and pay it out; a hook pulled hard enough (the upper hinge's force on
// the carriage beyond 400 either way) winds or pays out by itself.
//
// rope_length is the rope's half length (its body is a box of half extents
// 0.05, rope_length, 0.05), kept from 0.25 to 7. The upper hinge's pivot in
// the rope is (0, rope_length, 0) and the lower one's (0, -rope_length, 0);
// the crane keeps them so when the length changes.
//
// Owned by c_scene_machinery and filled by the chapter script that builds
// it. The crane owns its four constraints and the joint feedback, and takes
// the constraints out of world when it is deleted, so it must go before the
// world and the bodies (owned by the scene physics) do. The models, emitter
// and light belong to their own parts of the scene; the rope buffer to the
// context's resource queue. Main thread only.
#pragma once

#include "engine/gpu/mm_quad_batch.h"
#include "engine/math/mm_vec3.h"
#include "engine/gpu/mm_vertex_format.h"

#include <cstdint>

class btDiscreteDynamicsWorld;
class btHingeConstraint;
class btSliderConstraint;
struct btJointFeedback;
class c_scene_audio;
class c_scene_audio_ambient;
class c_scene_light_spot;
class c_scene_mesh_model_instance;
class c_scene_noise;
class c_scene_physics_box;
class mm_context;
class mm_texture;

class c_scene_crane {
public:
    enum : uint32_t {
        ROPE_VERTEX_MASK = mm_vertex_format::POSITION | mm_vertex_format::COORD0 | mm_vertex_format::NORMAL |
                           mm_vertex_format::TANGENT | mm_vertex_format::BITANGENT, // 117
    };
    // set_control's codes: 1 to 4 set a control, 5 to 8 clear it.
    enum : int {
        CONTROL_MOVE_LEFT = 1,
        CONTROL_MOVE_RIGHT = 2,
        CONTROL_RAISE = 3,
        CONTROL_LOWER = 4,
        CONTROL_RELEASE = 4, // added to a control's code to clear it
    };
    static constexpr float MIN_ROPE_LENGTH = 0.25f;
    static constexpr float MAX_ROPE_LENGTH = 7.0f;

    c_scene_crane();
    ~c_scene_crane();
    c_scene_crane(const c_scene_crane&) = delete;
    c_scene_crane& operator=(const c_scene_crane&) = delete;

    // Keeps the textures and builds the rope's one quad (buffer queued for
    // loading).
    void init_rope(mm_context* context, mm_texture* colour, mm_texture* normal);
    // The rope object's transform from its body, and the quad 0.05 wide over
    // the rope's length in its frame, v running 10 times a unit downwards.
    void update_rope();
    // Sets or clears a control; setting one plays winch_start, clearing
    // move_left or move_right plays elevator_end, at the crane. Any other
    // code changes nothing.
    void set_control(mm_context* context, int code, c_scene_audio* audio);
    // One world step: the carriage's travel, the rope's length, the winch
    // loop and noise, the models, rope and light following the bodies.
    void update(mm_context* context, c_scene_noise* noise);

    c_scene_mesh_model_instance* crane_model = nullptr;
    c_scene_mesh_model_instance* hook_model = nullptr;
    c_scene_physics_box* crane_body = nullptr;
    c_scene_physics_box* rope_body = nullptr;
    c_scene_physics_box* hook_body = nullptr;
    btSliderConstraint* slider = nullptr;
    btHingeConstraint* upper_hinge = nullptr; // body A the carriage, body B the rope
    btHingeConstraint* lower_hinge = nullptr; // body A the rope, body B the hook
    // The hinge to the load the hook carries: null until a chapter hangs one
    // on, deleted and replaced by the chapter when it hangs another.
    btHingeConstraint* load_hinge = nullptr;
    btJointFeedback* feedback = nullptr; // of upper_hinge
    btDiscreteDynamicsWorld* world = nullptr;
    mm_quad_batch rope;
    mm_texture* rope_colour = nullptr;
    mm_texture* rope_normal = nullptr;
    c_scene_light_spot* light = nullptr;
    mm_vec3 light_offset; // from the crane model's position
    float rope_length = MIN_ROPE_LENGTH;
    bool move_left = false;
    bool move_right = false;
    bool raise = false;
    bool lower = false;
    c_scene_audio_ambient* ambient = nullptr;

private:
    // The rope's length by delta, both pivots with it, and a new rope shape.
    void change_rope_length(float delta);
    // Where the winch is heard and noticed from.
    void push_noise(c_scene_noise* noise) const;
};

// c_floor_riders: who rides a carrying floor (a lift's cabin or a stage's
// platform) when it leaves a stop and while it is on its way.
//
// The rule:
// - A figure rides a floor when he stands wholly inside it (its rider
//   extent) on its own network: on one of its places' nodes, or on a link
//   from or to one (rides). Only a rider is carried, weighs on it and is
//   kept on it. Whoever stands on the
//   link between the floor and a landing as the floor leaves ends on the
//   floor's node when he stands on the floor, else on the landing.
// - A lift jumps nobody as it leaves: its cabin takes only its doorways
//   with it (c_scene_lift_floor), and a lift called while someone stands
//   half in one (away from both its ends, his body through the wall) waits
//   until he stands at the end he belongs to, showing no buttons. One
//   standing idle walks there at his pace; a figure walking or busy in an
//   action moves himself; a body is slid there a walking step a world
//   step, as is anyone still there after WAIT_STEPS, so the wait always
//   ends. Everybody else stays where he stands.
// - A rider's walk while his platform is on its way ends wholly on its
//   floor, at the place of it nearest where the walk would have ended
//   (where he stands, when he is too near that place for a route); an
//   order he walks to waits for the stop (the order pipeline sends him on
//   once the floor stands).
//
// A value over the scene and the game state's platforms; it owns nothing
// and keeps nothing between calls. Main thread only.
#pragma once

#include "game/world/machinery/c_scene_carrying_floor.h"
#include "engine/core/mm_array.h"

#include <cstdint>

class c_scene;
class c_scene_character_object;
class c_scene_lift;
class c_scene_path_node;
class mm_context;

class c_floor_riders {
public:
    c_floor_riders(c_scene& scene, const mm_array<c_scene_platform>& platforms)
        : m_scene(scene), m_platforms(platforms)
    {
    }

    // Whether c rides floor (the rule above).
    static bool rides(const c_scene_character_object* c, const c_scene_carrying_floor& floor);

    // Before on_floor (a node of a carrying floor) and landing are
    // unlinked: whoever stands on the link between them is left at the end
    // of it he belongs to.
    void leave_behind_off_floor(c_scene_path_node* on_floor, c_scene_path_node* landing) const;
    // c_scene_lift::call once nobody stands half in the cabin's doorways;
    // until then the call waits on the lift (send_waiting_lifts). Nothing
    // while the lift travels or a call waits.
    void call_lift(mm_context* context, c_scene_lift* lift, uint32_t floor) const;
    // Every waiting call of call_lift tried again. Once per world step,
    // after the world moves.
    void send_waiting_lifts(mm_context* context) const;
    // Every walk of a rider of a platform on its way kept on its floor.
    // Once per world step, after the world moves.
    void keep_on_moving_floors() const;
    // The platform c stands on as its rider, or null.
    const c_scene_platform* platform_under(const c_scene_character_object* c) const;
    // Whether the platform is cut off from every landing (on its way).
    static bool in_transit(const c_scene_platform& platform);

private:
    // The waiting call sent when the doorways are clear, else whoever
    // stands half in one brought a step nearer the end he belongs to.
    void leave_when_clear(mm_context* context, c_scene_lift* lift) const;
    // The end of the doorway from side (a cabin's node) to door that c
    // belongs to, when he stands half in it; else null.
    c_scene_path_node* end_of_doorway_for(const c_scene_character_object* c, const c_scene_lift* lift,
                                          c_scene_path_node* side, c_scene_path_node* door) const;

    c_scene& m_scene;
    const mm_array<c_scene_platform>& m_platforms;
};

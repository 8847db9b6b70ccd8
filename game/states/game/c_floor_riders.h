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
// - A lift jumps nobody as it leaves: called while someone stands on a
//   link its leaving cuts (a cabin's doorway, the walkway it takes with
//   it) away from the end he belongs to, it waits until he is within a
//   walking step of it. One standing still there is slid toward it a
//   walking step a world step and walks the rest at his walking pace when
//   it is far enough for a route; one whose own walk keeps him there for
//   long is stopped and slid, so the wait always ends.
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
    // c_scene_lift::call once nobody stands on the links the cabin's
    // leaving cuts away from the end he belongs to; until then the call
    // waits on the lift (send_waiting_lifts) and whoever stands there is
    // brought to his end.
    void call_lift(mm_context* context, c_scene_lift* lift, uint32_t floor) const;
    // Every waiting call of call_lift sent again. Once per world step,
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
    // The end of the link between on_floor and landing that c belongs to
    // (on_floor when he rides its floor, else landing), when he stands on
    // that link; else null.
    c_scene_path_node* end_of_link_for(const c_scene_character_object* c, c_scene_path_node* on_floor,
                                       c_scene_path_node* landing) const;
    // One world step of bringing c, standing on a link a waiting lift cuts,
    // to end (the rule above); stop_walk once the lift has waited long.
    // Whether he was slid.
    static bool bring_to_end(c_scene_character_object* c, const c_scene_path_node* end, bool stop_walk);

    c_scene& m_scene;
    const mm_array<c_scene_platform>& m_platforms;
};

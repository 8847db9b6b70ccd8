// c_party_standing: the party's members stand apart, from one another and
// from everyone else, and a walk someone is ordered on ends where nobody
// stands.
//
// The rule, in a few lines:
// - Two figures stand inside one another when their bodies meet, closer
//   than MIN_APART in x (c_scene_character_body).
// - A spot is free at least FREE_APART from where every other stopped
//   figure comes to rest (a braking figure where its braking ends) and from
//   every walk's goal but a guard's, and outside every closed door's leaf
//   (LEAF_HALF_WIDTH either side of the door).
// - Who gives way (keep_apart): a member stopped with nothing to do, to one
//   on a cover node, to a figure outside the party, to the current
//   character and else to the members before him; never to a guard (a
//   member sent up behind one for a take-down stays there) nor to a
//   companion who makes room himself. A member on a cover node, or waiting
//   on his order, keeps his spot.
// - Giving way (step_aside): to the nearest free node along the network
//   within NODE_REACH, else the nearest free spot along it, tried
//   SPOT_STEP apart up to SPOT_REACH every way it goes (level, up and down
//   stairs and ladders; along a ladder until the bodies no longer meet);
//   a rider of a carrying floor (standing between its ends) only to a free
//   place of it. A search that finds none is not made again until what it
//   reads changes (the key kept in the member) or SEARCH_AGAIN_STEPS have
//   passed (what it cannot read: a leaf, cargo or a cabin in a guard's
//   line of sight).
// - An order's goal (order_goal): a click on a carrying floor (or just past
//   a platform's drawn end) takes its free place nearest the click, wholly
//   on it; with none free, the nearest free spot beside it, and the walker
//   says there is no room. A click where someone other than a guard comes
//   to rest or walks to takes the nearest free spot on the walker's side
//   of it.
// - On a ladder, where two bodies cannot be drawn apart (wait_at_ladders):
//   a member whose walk goes onto a ladder waits at its foot or head, his
//   walk kept, while another figure stands on it within a body's height of
//   the stretch he would climb (or a member let onto it before him this
//   step is about to); he goes on once the other is off it or that far.
// - Never: walking anyone nobody ordered past a door he did not pass, into
//   a guard's sight, onto a carrying floor he was not clicked onto (whoever
//   stands there weighs on it), or off the carrying floor he rides.
// may_stand answers, for one spot, whether a figure may stand there on a
// walk's terms, and if not why; order_goal and step_aside ask it.
//
// A value over the scene and the game state's platforms; it owns nothing
// and keeps nothing between calls. Main thread only.
#pragma once

#include "game/world/characters/c_scene_character_body.h"
#include "game/world/machinery/c_scene_carrying_floor.h"
#include "engine/core/mm_array.h"
#include "engine/core/mm_list.h"
#include "engine/math/mm_vec3.h"

class c_scene;
class c_scene_character_object;

// Why a figure may not stand at a spot, or be walked there (may_stand).
enum c_party_standing_refusal : int32_t {
    C_PARTY_STANDING_FREE,
    // Where another figure comes to rest, or someone but a guard walks to.
    C_PARTY_STANDING_INSIDE_SOMEONE,
    C_PARTY_STANDING_IN_LEAF,
    // On a carrying floor (or too near one) he was not clicked onto.
    C_PARTY_STANDING_ON_CARRYING_FLOOR,
    C_PARTY_STANDING_PAST_DOOR,
    C_PARTY_STANDING_IN_GUARD_SIGHT,
    // Off the carrying floor he rides or was clicked onto.
    C_PARTY_STANDING_OFF_HIS_FLOOR,
};

// What a walk to a spot keeps to besides the spot being free.
struct c_party_standing_walk {
    // Where it starts: it passes no door from there (null: doors do not
    // count, as for a walk along a carrying floor).
    const mm_vec3* from = nullptr;
    // The carrying floor he rides or was clicked onto: the spot is on it.
    // Null: off every carrying floor, as far as spots keep clear of one and
    // clear_by further.
    const c_scene_carrying_floor* floor = nullptr;
    float clear_by = 0.0f;
    bool mind_guards = false;
    // The spot is where the walk comes to rest, as the walk itself stepped
    // ahead finds it, not a spot it is aimed at: a body apart from everyone
    // (MIN_APART, and a hair for rounding) is room enough, with no margin
    // for a rest that might fall nearer.
    bool exact_rest = false;
};

class c_party_standing {
public:
    static constexpr float MIN_APART = c_scene_character_body::MIN_APART;
    static constexpr float FREE_APART = 0.62f;
    static constexpr float SPOT_STEP = 0.05f;
    static constexpr float SPOT_REACH = 2.5f;
    static constexpr float NODE_REACH = 1.0f;
    static constexpr float LEAF_HALF_WIDTH = 0.35f;
    // Slower than this, a figure is at rest.
    static constexpr float STILL_SPEED = 0.001f;
    // How far past where it is a braking figure may still come to rest (a
    // runner with every speed upgrade coasts about 1.3).
    static constexpr float COAST_REACH = 1.5f;
    // World steps before a search that found no free spot is made again
    // though nothing it reads has changed.
    static constexpr int SEARCH_AGAIN_STEPS = 60;

    c_party_standing(c_scene& scene, const mm_array<c_scene_platform>& platforms)
        : m_scene(scene), m_platforms(platforms)
    {
    }

    // Whether c stands on a cover node (not along a link).
    static bool on_cover_node(const c_scene_character_object* c);

    // Whether who may stand at spot, on the terms of walk, and if not why:
    // the first of the refusals, in their order, that holds.
    c_party_standing_refusal may_stand(const c_scene_character_object* who, const mm_vec3& spot,
                                       const c_party_standing_walk& walk) const;

    // Where a walk ordered to target ends (see the rule above); else target.
    // no_room, when given, is set when a carrying floor clicked on is full.
    mm_vec3 order_goal(const c_scene_character_object* walker, const mm_vec3& target,
                       bool* no_room = nullptr) const;
    // Walks c to the nearest free spot a step aside from where he stands;
    // with near, only to a spot within reach of it (a companion keeping by
    // his leader). True when he walks.
    bool step_aside(c_scene_character_object* c, const mm_vec3* near = nullptr, float reach = 0.0f) const;
    // Whether c stands still closer than a step to another figure at rest
    // or inside a closed door's leaf.
    bool crowded(const c_scene_character_object* c) const;
    // Every member who stands inside another or in a leaf gives way (the
    // rule above); busy is the member carrying out an order, or null. Once
    // per world step.
    void keep_apart(const mm_list<c_scene_character_object*>& party, const c_scene_character_object* current,
                    const c_scene_character_object* busy) const;
    // Sets, for every member, whether his walk waits at a ladder's end
    // (the rule above). Once per world step.
    void wait_at_ladders(const mm_list<c_scene_character_object*>& party) const;

private:
    c_scene& m_scene;
    const mm_array<c_scene_platform>& m_platforms;
};

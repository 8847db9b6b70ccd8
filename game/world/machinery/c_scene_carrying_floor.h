// c_scene_carrying_floor: a floor that carries whoever stands on it, as the
// party's standing and the click see it: a standing lift's cabin or a
// chapter's platform (a stage's slab that moves up and down).
//
// How far a floor reaches is said here once, for whoever asks (extent):
// a figure standing on it, a click that picks it, and everyone else's
// free spots, which keep clear of it.
//
// Its places are where a rider stands: spots every PLACE_STEP along it
// from one footing to the other, inside where a rider stands on it (a
// cabin's walls, a platform's end nodes), so a rider's figure stands
// wholly on its floor: a cabin's from side node to side node, a
// platform's PLATFORM_FOOTING inside its ends. offer_places offers them
// nearest a point first; which of them is free is the caller's rule.
//
// A floor points into the network and the machinery and owns nothing; the
// platforms belong to the game state that a chapter fills. Main thread
// only.
#pragma once

#include "game/world/c_scene_path_node.h"
#include "game/world/characters/c_scene_character_body.h"
#include "engine/core/mm_array.h"
#include "engine/math/mm_vec3.h"

#include <cmath>
#include <cstdint>
#include <functional>

class c_scene;
class c_scene_character_object;
class c_scene_lift;

// A floor a chapter moves besides lifts (a stage's platform), drawn as a
// slab from one end node to the other, half_depth either side of their
// depth and thickness under them. Whoever stands anywhere on it stands on
// the link between its ends.
struct c_scene_platform {
    const c_scene_path_node* end_1;
    const c_scene_path_node* end_2;
    float half_depth;
    float thickness;
};

// Who asks how far a carrying floor reaches.
enum c_scene_carrying_floor_extent : int32_t {
    // A figure standing on it: he rides it, and weighs on it.
    C_SCENE_CARRYING_FLOOR_RIDER,
    // A click that picks it: its drawn extent (a platform's just past its
    // ends, seen in perspective).
    C_SCENE_CARRYING_FLOOR_CLICK,
    // Everyone else's free spots keep off it this far.
    C_SCENE_CARRYING_FLOOR_KEEP_CLEAR,
};

struct c_scene_carrying_floor {
    // A point within this of a floor's height and depth stands on it (and
    // two figures within it of one another's depth stand on one floor).
    static constexpr float FLOOR_SPAN = 1.0f;
    // The cabin as drawn: its front and back 0.9 either side of its nodes'
    // depth, its side walls 0.15 past its side nodes, its roof 2.3 above
    // its floor. Its floor reaches from wall to wall: a figure outside them
    // does not ride it.
    static constexpr float CABIN_HALF_DEPTH = 0.9f;
    static constexpr float CABIN_WALL = 0.15f;
    static constexpr float CABIN_ROOF = 2.3f;
    // Everyone else's spots keep this far past a cabin's side nodes, clear
    // of its walls.
    static constexpr float CABIN_KEEP_CLEAR = 0.25f;
    // A cabin's doorway reaches this far past its side nodes: a figure's
    // half width past its wall. One standing nearer, outside its places,
    // stands half in it, his body through the wall.
    static constexpr float CABIN_DOORWAY = CABIN_WALL + 0.5f * c_scene_character_body::MIN_APART;
    // A rider stands at least this far inside a platform's end nodes or a
    // cabin's walls: his figure wholly on its floor.
    static constexpr float PLATFORM_FOOTING = 0.35f;
    // A floor's places lie this far apart along it.
    static constexpr float PLACE_STEP = 0.05f;
    // A click this far past a platform's end, at its height, is still taken
    // for the platform: the slab's drawn edge, seen in perspective.
    static constexpr float PLATFORM_EDGE = 0.3f;
    // The room over a platform a rider stands in, a figure's height: a
    // click there is a click on the platform.
    static constexpr float PLATFORM_ROOM = 1.8f;
    // A walk onto a platform ends where the walker's braking brings him to
    // the spot it is for, though never closer than this to its ends.
    static constexpr float PLATFORM_AIM_INSIDE = 0.05f;
    // A walk onto a cabin is aimed by halving the stretch of aims this
    // many times, and comes to rest closer than REST_NEAR to the place it
    // is for.
    static constexpr int AIM_HALVINGS = 12;
    static constexpr float REST_NEAR = 0.35f;

    // Whether a lift stands at a floor with its three cabin nodes.
    static bool cabin_stands(const c_scene_lift* lift);
    // Whether a lift's cabin, with its three nodes, is on its way to a
    // floor.
    static bool cabin_on_its_way(const c_scene_lift* lift);
    // The floor of a lift's cabin (the cabin must have its three nodes:
    // cabin_stands or cabin_on_its_way) and of a platform.
    static c_scene_carrying_floor of_cabin(const c_scene_lift* lift);
    static c_scene_carrying_floor of_platform(const c_scene_platform* platform);

    // How far past its end nodes (a cabin's side nodes) a floor reaches for
    // extent.
    static float past_ends(c_scene_carrying_floor_extent extent, bool cabin);

    // The carrying floor that holds point for extent, and margin past it,
    // if any: a standing cabin first, then the platforms.
    static bool at(const c_scene& scene, const mm_array<c_scene_platform>& platforms, const mm_vec3& point,
                   c_scene_carrying_floor* floor, c_scene_carrying_floor_extent extent, float margin = 0.0f);

    // Whether this floor holds point for extent, and margin past it.
    bool holds(const mm_vec3& point, c_scene_carrying_floor_extent extent, float margin = 0.0f) const;
    // Where it begins and ends in x for extent.
    float low_x(c_scene_carrying_floor_extent extent) const;
    float high_x(c_scene_carrying_floor_extent extent) const;
    // Whether point stands on one of its places, or within tolerance in x
    // of their span: a rider's figure wholly on the floor.
    bool holds_place(const mm_vec3& point, float tolerance = 0.0f) const;
    // Whether two floors are one.
    bool same(const c_scene_carrying_floor& other) const { return places[0] == other.places[0]; }

    // Offers take the floor's places, nearest point (in x) first; true once
    // take took one.
    template <typename Take>
    bool offer_places(const mm_vec3& point, Take take) const;

    // Where a walk to spot on this floor ends, so that the walker's
    // braking (from the speed he will have reached, along the way his route
    // comes onto the spot) brings him to a stop there, though never closer
    // than PLATFORM_AIM_INSIDE to its ends.
    mm_vec3 short_of_slide(const c_scene_character_object* walker, const mm_vec3& spot) const;
    // Where a walk to goal on this floor brings the walker to rest: his
    // braking's slide past it, which a node it crosses may cut short
    // (c_scene_character_object::rest_after_walk).
    mm_vec3 rest_after(const c_scene_character_object* walker, const mm_vec3& goal) const;
    // Where along the floor, or short of either end by as far as he
    // slides, a walk is aimed to bring the walker to rest (rest_after)
    // nearest place, within REST_NEAR of it and where rests_well holds;
    // false when from none. A cabin's nodes cut a slide over them short
    // wherever his step happens to cross them, so the aim is found by
    // trying, not worked out from the slide.
    bool aim_onto(const c_scene_character_object* walker, const mm_vec3& place,
                  const std::function<bool(const mm_vec3&)>& rests_well, mm_vec3* aim) const;

    const c_scene_path_node* places[3];
    const c_scene_platform* platform; // null for a cabin

private:
    // How far inside where a rider stands on it (a cabin's walls, a
    // platform's ends) its places begin.
    float footing_inside() const { return platform ? PLATFORM_FOOTING : CABIN_WALL; }
    // The end places: a platform's end nodes, a cabin's side nodes.
    const c_scene_path_node* last_end() const { return platform ? places[1] : places[2]; }
};

template <typename Take>
bool c_scene_carrying_floor::offer_places(const mm_vec3& point, Take take) const
{
    // The line a rider stands along, from wall to wall (a platform's end
    // to end), and the places on it a footing inside both.
    const mm_vec3 a = places[0]->position;
    const mm_vec3 b = last_end()->position;
    const float length = (b - a).length();
    const float past = past_ends(C_SCENE_CARRYING_FLOOR_RIDER, !platform);
    const mm_vec3 along_ab = length > 0.0f ? (b - a) * (1.0f / length) : mm_vec3{0.0f, 0.0f, 0.0f};
    const mm_vec3 from = a - along_ab * past;
    const mm_vec3 to = b + along_ab * past;
    const float span = length + 2.0f * past;
    const float footing = std::fmin(footing_inside(), 0.5f * span);
    const int steps = int((span - 2.0f * footing) / PLACE_STEP + 0.5f);
    auto spot = [&](int k) {
        const float along = steps > 0 ? footing + (span - 2.0f * footing) * float(k) / float(steps) : 0.5f * span;
        return span > 0.0f ? from + (to - from) * (along / span) : a;
    };
    // The spot nearest point, then outward from it both ways.
    int nearest = 0;
    for (int k = 1; k <= steps; ++k)
        if (std::fabs(spot(k).x - point.x) < std::fabs(spot(nearest).x - point.x))
            nearest = k;
    for (int d = 0; d <= steps; ++d)
        for (int side = d == 0 ? 1 : -1; side <= 1; side += 2) {
            const int k = nearest + side * d;
            if (k >= 0 && k <= steps && take(spot(k)))
                return true;
        }
    return false;
}

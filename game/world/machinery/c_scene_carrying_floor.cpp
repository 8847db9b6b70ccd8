#include "game/world/machinery/c_scene_carrying_floor.h"

#include "game/world/c_scene.h"
#include "game/world/c_scene_path_link.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/machinery/c_scene_lift.h"

bool c_scene_carrying_floor::cabin_stands(const c_scene_lift* lift)
{
    return !lift->target && lift->cabin_node_a && lift->reference_node && lift->cabin_node_b;
}

c_scene_carrying_floor c_scene_carrying_floor::of_cabin(const c_scene_lift* lift)
{
    return {{lift->cabin_node_a, lift->reference_node, lift->cabin_node_b}, nullptr};
}

c_scene_carrying_floor c_scene_carrying_floor::of_platform(const c_scene_platform* platform)
{
    return {{platform->end_1, platform->end_2, nullptr}, platform};
}

float c_scene_carrying_floor::past_ends(c_scene_carrying_floor_extent extent, bool cabin)
{
    switch (extent) {
    case C_SCENE_CARRYING_FLOOR_RIDER: return cabin ? CABIN_WALL : 0.0f;
    case C_SCENE_CARRYING_FLOOR_CLICK: return cabin ? CABIN_WALL : PLATFORM_EDGE;
    case C_SCENE_CARRYING_FLOOR_KEEP_CLEAR: return cabin ? CABIN_KEEP_CLEAR : PLATFORM_EDGE;
    }
    return 0.0f;
}

float c_scene_carrying_floor::low_x(c_scene_carrying_floor_extent extent) const
{
    return std::fmin(places[0]->position.x, last_end()->position.x) - past_ends(extent, !platform);
}

float c_scene_carrying_floor::high_x(c_scene_carrying_floor_extent extent) const
{
    return std::fmax(places[0]->position.x, last_end()->position.x) + past_ends(extent, !platform);
}

bool c_scene_carrying_floor::holds(const mm_vec3& point, c_scene_carrying_floor_extent extent, float margin) const
{
    const mm_vec3& end = places[0]->position;
    return point.x >= low_x(extent) - margin && point.x <= high_x(extent) + margin &&
           std::fabs(point.y - end.y) < FLOOR_SPAN && std::fabs(point.z - end.z) < FLOOR_SPAN;
}

bool c_scene_carrying_floor::at(const c_scene& scene, const mm_array<c_scene_platform>& platforms,
                                const mm_vec3& point, c_scene_carrying_floor* floor,
                                c_scene_carrying_floor_extent extent, float margin)
{
    for (auto* n = scene.machinery.lifts.head(); n; n = n->next) {
        const c_scene_lift* lift = n->payload;
        if (!cabin_stands(lift))
            continue;
        const c_scene_carrying_floor cabin = of_cabin(lift);
        if (cabin.holds(point, extent, margin)) {
            *floor = cabin;
            return true;
        }
    }
    for (uint32_t i = 0; i < platforms.count(); ++i) {
        const c_scene_platform& p = platforms[i];
        if (!p.end_1 || !p.end_2)
            continue;
        const c_scene_carrying_floor slab = of_platform(&p);
        if (slab.holds(point, extent, margin)) {
            *floor = slab;
            return true;
        }
    }
    return false;
}

float c_scene_carrying_floor::way_onto(const c_scene_character_object* walker, const mm_vec3& spot) const
{
    // He comes onto the spot along the last link of his route (a climb to
    // the floor's far end comes back along it), and slides on that way.
    mm_vec3 way = spot - walker->position;
    mm_array<c_scene_path_link*> route;
    float stop_fraction = 0.0f;
    bool turn = false;
    mm_vec3 reached = spot;
    if (walker->walker.find_route(spot, &route, &stop_fraction, &turn, &reached) && route.count() > 0)
        way = route[0]->direction;
    return way.x < 0.0f ? -1.0f : 1.0f;
}

mm_vec3 c_scene_carrying_floor::short_of_slide(const c_scene_character_object* walker, const mm_vec3& spot) const
{
    const mm_vec3 a = places[0]->position;
    const mm_vec3 b = last_end()->position;
    if (a.x == b.x)
        return spot;
    const float sign = way_onto(walker, spot);
    const float low = std::fmin(a.x, b.x) + PLATFORM_AIM_INSIDE;
    const float high = std::fmax(a.x, b.x) - PLATFORM_AIM_INSIDE;
    // His slide is the one from the speed he reaches on the walk to the aim
    // itself (rest_after's), which is shorter the nearer the aim: a few
    // rounds bring the aim to where that slide ends on the spot.
    mm_vec3 aim = spot;
    for (int round = 0; round < AIM_ROUNDS; ++round) {
        const float slide = walker->slide_past((aim - walker->position).length(), walker->run_selected);
        const float x = std::fmax(low, std::fmin(high, spot.x - sign * slide));
        aim = a + (b - a) * ((x - a.x) / (b.x - a.x));
    }
    return aim;
}

mm_vec3 c_scene_carrying_floor::rest_after(const c_scene_character_object* walker, const mm_vec3& goal) const
{
    return walker->rest_after_walk(goal, walker->run_selected);
}

bool c_scene_carrying_floor::aim_onto(const c_scene_character_object* walker, const mm_vec3& place,
                                      const std::function<bool(const mm_vec3&)>& rests_well, mm_vec3* aim) const
{
    const mm_vec3 a = places[0]->position;
    const mm_vec3 b = last_end()->position;
    const float low = std::fmin(a.x, b.x);
    const float high = std::fmax(a.x, b.x);
    const int steps = a.x == b.x ? 0 : int((high - low) / AIM_STEP + 0.5f);
    float nearest = REST_NEAR;
    bool found = false;
    for (int k = 0; k <= steps; ++k) {
        const mm_vec3 at = steps > 0 ? a + (b - a) * (float(k) / float(steps)) : a;
        const mm_vec3 rest = rest_after(walker, at);
        const float off = std::fabs(rest.x - place.x);
        // He comes to rest between its end places, on its own links.
        if (off >= nearest || rest.x < low - ON_END || rest.x > high + ON_END || !rests_well(rest))
            continue;
        nearest = off;
        *aim = at;
        found = true;
    }
    return found;
}

#include "game/world/machinery/c_scene_carrying_floor.h"

#include "game/world/c_scene.h"
#include "game/world/c_scene_path_link.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/machinery/c_scene_lift.h"

namespace {

// Aims tried along a floor where halving finds none that rests well.
const float AIM_SCAN_STEP = 0.025f;

// Whether a lift's cabin has its three nodes.
bool has_cabin_nodes(const c_scene_lift* lift)
{
    return lift->cabin_node_a && lift->reference_node && lift->cabin_node_b;
}

} // namespace

bool c_scene_carrying_floor::cabin_stands(const c_scene_lift* lift)
{
    return !lift->target && has_cabin_nodes(lift);
}

bool c_scene_carrying_floor::cabin_on_its_way(const c_scene_lift* lift)
{
    return lift->target && has_cabin_nodes(lift);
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

bool c_scene_carrying_floor::holds_place(const mm_vec3& point, float tolerance) const
{
    const float low = low_x(C_SCENE_CARRYING_FLOOR_RIDER);
    const float high = high_x(C_SCENE_CARRYING_FLOOR_RIDER);
    const float footing = std::fmin(footing_inside(), 0.5f * (high - low));
    return holds(point, C_SCENE_CARRYING_FLOOR_RIDER) && point.x >= low + footing - tolerance &&
           point.x <= high - footing + tolerance;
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

mm_vec3 c_scene_carrying_floor::short_of_slide(const c_scene_character_object* walker, const mm_vec3& spot) const
{
    const mm_vec3 a = places[0]->position;
    const mm_vec3 b = last_end()->position;
    if (a.x == b.x)
        return spot;
    auto along = [&](float x) { return a + (b - a) * ((x - a.x) / (b.x - a.x)); };
    // The further on the aim, the further on he comes to rest (rest_after):
    // halving the stretch between an aim he rests short of the spot from
    // and one he rests past it from closes on the aim he rests at it from.
    float low = std::fmin(a.x, b.x) + PLATFORM_AIM_INSIDE;
    float high = std::fmax(a.x, b.x) - PLATFORM_AIM_INSIDE;
    float best = low;
    float nearest = -1.0f;
    auto rest_from = [&](float x) {
        const float rest = rest_after(walker, along(x)).x;
        if (nearest < 0.0f || std::fabs(rest - spot.x) < nearest) {
            nearest = std::fabs(rest - spot.x);
            best = x;
        }
        return rest;
    };
    if (low < high && rest_from(low) < spot.x && rest_from(high) > spot.x)
        for (int round = 0; round < AIM_HALVINGS; ++round) {
            const float middle = 0.5f * (low + high);
            if (rest_from(middle) < spot.x)
                low = middle;
            else
                high = middle;
        }
    return along(best);
}

mm_vec3 c_scene_carrying_floor::rest_after(const c_scene_character_object* walker, const mm_vec3& goal) const
{
    return walker->rest_after_walk(goal, walker->run_selected);
}

bool c_scene_carrying_floor::aim_onto(const c_scene_character_object* walker, const mm_vec3& place,
                                      const std::function<bool(const mm_vec3&)>& rests_well, mm_vec3* aim) const
{
    // Aims run along the floor from end place to end place, and the
    // further on the aim, the further on he comes to rest: halving the
    // stretch between an aim he rests short of place from and one he rests
    // past it from closes on the place. Of the rests found, the nearest it
    // that rests well.
    const mm_vec3 a = places[0]->position;
    const mm_vec3 b = last_end()->position;
    auto along = [&](float x) { return a.x == b.x ? a : a + (b - a) * ((x - a.x) / (b.x - a.x)); };
    float nearest = REST_NEAR;
    bool found = false;
    auto rest_from = [&](float x) {
        const mm_vec3 at = along(x);
        const mm_vec3 rest = rest_after(walker, at);
        const float off = std::fabs(rest.x - place.x);
        if (off < nearest && rests_well(rest)) {
            nearest = off;
            *aim = at;
            found = true;
        }
        return rest.x;
    };
    // An aim short of the floor, by as far as he slides, on the side his
    // way comes onto it from lets his slide end on the places nearest that
    // side; his way may come round onto its far side, so both are tried.
    const float reach = walker->slide_past((place - walker->position).length(), walker->run_selected);
    const float first = std::fmin(a.x, b.x) - reach;
    const float last = std::fmax(a.x, b.x) + reach;
    float low = first;
    float high = last;
    if (rest_from(low) < place.x && low < high && rest_from(high) > place.x)
        for (int round = 0; round < AIM_HALVINGS; ++round) {
            const float middle = 0.5f * (low + high);
            if (rest_from(middle) < place.x)
                low = middle;
            else
                high = middle;
        }
    // A slide a node cuts short jumps past the place between two aims
    // however near: the aims along the floor, every AIM_SCAN_STEP, find
    // one that rests well where the halving found none.
    const int steps = int((last - first) / AIM_SCAN_STEP + 0.5f);
    for (int k = 0; !found && k <= steps; ++k)
        rest_from(steps > 0 ? first + (last - first) * (float(k) / float(steps)) : first);
    return found;
}

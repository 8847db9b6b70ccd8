#include "game/world/machinery/c_scene_carrying_floor.h"

#include "game/world/c_scene.h"
#include "game/world/c_scene_path_link.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/machinery/c_scene_lift.h"

bool c_scene_carrying_floor::cabin_stands(const c_scene_lift* lift)
{
    return !lift->target && lift->cabin_node_a && lift->reference_node && lift->cabin_node_b;
}

bool c_scene_carrying_floor::at(const c_scene& scene, const mm_array<c_scene_platform>& platforms,
                                const mm_vec3& point, c_scene_carrying_floor* floor, float platform_edge,
                                float margin)
{
    auto holds = [&point](const c_scene_path_node* a, const c_scene_path_node* b, float edge) {
        return point.x >= std::fmin(a->position.x, b->position.x) - edge &&
               point.x <= std::fmax(a->position.x, b->position.x) + edge &&
               std::fabs(point.y - a->position.y) < FLOOR_SPAN && std::fabs(point.z - a->position.z) < FLOOR_SPAN;
    };
    for (auto* n = scene.machinery.lifts.head(); n; n = n->next) {
        const c_scene_lift* lift = n->payload;
        if (cabin_stands(lift) && holds(lift->cabin_node_a, lift->cabin_node_b, CABIN_EDGE + margin)) {
            *floor = {{lift->cabin_node_a, lift->reference_node, lift->cabin_node_b}, nullptr};
            return true;
        }
    }
    for (uint32_t i = 0; i < platforms.count(); ++i) {
        const c_scene_platform& p = platforms[i];
        if (p.end_1 && p.end_2 && holds(p.end_1, p.end_2, platform_edge + margin)) {
            *floor = {{p.end_1, p.end_2, nullptr}, &p};
            return true;
        }
    }
    return false;
}

mm_vec3 c_scene_carrying_floor::short_of_slide(const c_scene_character_object* walker, const mm_vec3& spot) const
{
    const mm_vec3 a = platform->end_1->position;
    const mm_vec3 b = platform->end_2->position;
    if (a.x == b.x)
        return spot;
    // He comes onto the spot along the last link of his route (a climb to
    // the platform's far end comes back along it), and slides on that way.
    mm_vec3 way = spot - walker->position;
    mm_array<c_scene_path_link*> route;
    float stop_fraction = 0.0f;
    bool turn = false;
    mm_vec3 reached = spot;
    if (walker->walker.find_route(spot, &route, &stop_fraction, &turn, &reached) && route.count() > 0)
        way = route[0]->direction;
    const float sign = way.x < 0.0f ? -1.0f : 1.0f;
    const float slide = walker->slide_past((spot - walker->position).length(), walker->run_selected);
    const float low = std::fmin(a.x, b.x) + PLATFORM_AIM_INSIDE;
    const float high = std::fmax(a.x, b.x) - PLATFORM_AIM_INSIDE;
    const float x = std::fmax(low, std::fmin(high, spot.x - sign * slide));
    return a + (b - a) * ((x - a.x) / (b.x - a.x));
}

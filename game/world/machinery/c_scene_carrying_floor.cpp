#include "game/world/machinery/c_scene_carrying_floor.h"

#include "game/world/c_scene.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/machinery/c_scene_lift.h"

bool c_scene_carrying_floor::cabin_stands(const c_scene_lift* lift)
{
    return !lift->target && lift->cabin_node_a && lift->reference_node && lift->cabin_node_b;
}

bool c_scene_carrying_floor::at(const c_scene& scene, const mm_array<c_scene_platform>& platforms,
                                const mm_vec3& point, c_scene_carrying_floor* floor)
{
    auto holds = [&point](const c_scene_path_node* a, const c_scene_path_node* b, float edge) {
        return point.x >= std::fmin(a->position.x, b->position.x) - edge &&
               point.x <= std::fmax(a->position.x, b->position.x) + edge &&
               std::fabs(point.y - a->position.y) < FLOOR_SPAN && std::fabs(point.z - a->position.z) < FLOOR_SPAN;
    };
    for (auto* n = scene.machinery.lifts.head(); n; n = n->next) {
        const c_scene_lift* lift = n->payload;
        if (cabin_stands(lift) && holds(lift->cabin_node_a, lift->cabin_node_b, CABIN_EDGE)) {
            *floor = {{lift->cabin_node_a, lift->reference_node, lift->cabin_node_b}, nullptr};
            return true;
        }
    }
    for (uint32_t i = 0; i < platforms.count(); ++i) {
        const c_scene_platform& p = platforms[i];
        if (p.end_1 && p.end_2 && holds(p.end_1, p.end_2, PLATFORM_EDGE)) {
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
    const float way = walker->position.x < spot.x ? 1.0f : -1.0f;
    const float pace_slide = walker->run_selected ? RUN_SLIDE : WALK_SLIDE;
    const float slide = std::fmin(pace_slide, std::fabs(spot.x - walker->position.x));
    const float low = std::fmin(a.x, b.x) + PLATFORM_AIM_INSIDE;
    const float high = std::fmax(a.x, b.x) - PLATFORM_AIM_INSIDE;
    const float x = std::fmax(low, std::fmin(high, spot.x - way * slide));
    return a + (b - a) * ((x - a.x) / (b.x - a.x));
}

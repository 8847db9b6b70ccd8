#include "game/world/characters/c_scene_character_body.h"

#include "game/world/machinery/c_scene_carrying_floor.h"

#include <cmath>

bool c_scene_character_body::meet(const mm_vec3& a, const mm_vec3& b)
{
    return std::fabs(a.y - b.y) < FIGURE_HEIGHT && std::fabs(a.z - b.z) < c_scene_carrying_floor::FLOOR_SPAN;
}

bool c_scene_character_body::stand_inside(const mm_vec3& a, const mm_vec3& b)
{
    return std::fabs(a.x - b.x) < MIN_APART && meet(a, b);
}

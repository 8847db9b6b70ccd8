/*
 * Tells from two feet positions whether standing figures overlap, and gives the rectangle a
 * figure's head fills.
 */
#include "game/world/characters/c_scene_character_body.h"

#include "game/world/machinery/c_scene_carrying_floor.h"

#include <cmath>

namespace {

// The head: how far it reaches down from the figure's top, and its half
// width.
const float HEAD_DEPTH = 0.45f;
const float HEAD_HALF_WIDTH = 0.2f;

} // namespace

bool c_scene_character_body::meet(const mm_vec3& a, const mm_vec3& b)
{
    // Both limits are strict: feet exactly 1.8 apart in y no longer meet.
    return std::fabs(a.y - b.y) < FIGURE_HEIGHT && std::fabs(a.z - b.z) < c_scene_carrying_floor::FLOOR_SPAN;
}

bool c_scene_character_body::stand_inside(const mm_vec3& a, const mm_vec3& b)
{
    return std::fabs(a.x - b.x) < MIN_APART && meet(a, b);
}

c_scene_ui_rect c_scene_character_body::head_area(const mm_vec3& feet)
{
    c_scene_ui_rect head;
    head.left = feet.x - HEAD_HALF_WIDTH;
    head.right = feet.x + HEAD_HALF_WIDTH;
    // y is up, so top is the larger number: feet at y 0 give a top of 1.8 and a bottom of 1.35.
    head.top = feet.y + FIGURE_HEIGHT;
    head.bottom = head.top - HEAD_DEPTH;
    head.z = feet.z;
    return head;
}

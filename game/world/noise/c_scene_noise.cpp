/*
 * Stores noises and torch spots as they are pushed, for listen and watch_torch_spots to go through
 * until clear empties both.
 */
#include "game/world/noise/c_scene_noise.h"

void c_scene_noise::add_noise(float x, float y, float z, float radius, c_scene_faction faction, float strength)
{
    c_scene_noise_event* event = events.add();
    event->position = {x, y, z};
    // Kept squared so that listen can compare it with a squared distance without a root: radius 6
    // becomes 36.
    event->radius_sq = radius * radius;
    event->strength = strength;
    event->faction = faction;
}

void c_scene_noise::add_torch_spot(float source_x, float source_y, float source_z, float point_x, float point_y,
                                   float point_z, c_scene_faction faction)
{
    c_scene_torch_spot* spot = torch_spots.add();
    spot->source = {source_x, source_y, source_z};
    spot->point = {point_x, point_y, point_z};
    spot->faction = faction;
}

void c_scene_noise::clear()
{
    events.clear();
    torch_spots.clear();
}

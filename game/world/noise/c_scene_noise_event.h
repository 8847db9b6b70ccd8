// c_scene_noise_event: one noise of this step: where, how far it carries
// (squared) and how much a listener makes of it, and who made it.
#pragma once

#include "game/world/c_scene_faction.h"
#include "engine/math/mm_vec3.h"

struct c_scene_noise_event {
    mm_vec3 position;
    float radius_sq = 0.0f;
    float strength = 0.0f; // 1 for footsteps and shots
    c_scene_faction faction = c_scene_faction::party;
};

// c_scene_coin: one collectable coin of the level, placed by the game state.
// Held by value in the scene's coin array.
#pragma once

#include "mm_vec3.h"

struct c_scene_coin {
    mm_vec3 position;
};

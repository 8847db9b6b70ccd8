// c_scene_sprite: a flat textured marker placed by a chapter script. Held by
// value in the scene's sprite array.
#pragma once

#include "mm_vec3.h"

struct c_scene_sprite {
    mm_vec3 position;
};

// c_scene_shot: one pistol shot of the current step, traced against the
// characters at the end of the step. Held in the step's shot list, which is
// empty at the start of every step. Points at its shooter, owns nothing.
#pragma once

#include "engine/math/mm_vec3.h"

class c_scene_character_object;

struct c_scene_shot {
    c_scene_character_object* shooter = nullptr;
    mm_vec3 origin; // the muzzle
    mm_vec3 direction; // unit, in the x-y plane (z 0)
};

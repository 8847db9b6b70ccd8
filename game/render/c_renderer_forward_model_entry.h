// One posed model of a forward frame (a prop or a character): the draw list
// its instance built this frame and the lights chosen for it (left empty for
// a shadow caster). Owns nothing; valid for its frame.
#pragma once

#include "game/render/c_renderer_forward_light_set.h"
#include "engine/model/mm_model_instance.h"

struct c_renderer_forward_model_entry {
    const mm_model_draw_list* draw_list = nullptr;
    c_renderer_forward_light_set lights;
};

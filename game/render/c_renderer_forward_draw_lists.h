// What one visible spot light of a forward frame sees: the spot, its
// camera's five frustum planes at aspect 1, and the shadow casters inside
// them (filled by c_renderer_base_forward::collect_casters just before the
// spot's shadow map is drawn). The planes make it a light-choice candidate
// too. Points into the scene; owns only its arrays.
#pragma once

#include "game/render/c_renderer_forward_caster.h"
#include "game/render/c_renderer_forward_model_entry.h"
#include "game/render/c_renderer_forward_textured_item.h"
#include "engine/core/mm_array.h"
#include "engine/math/mm_plane.h"

class c_scene_light_spot;

struct c_renderer_forward_draw_lists {
    c_scene_light_spot* spot = nullptr;
    mm_array<mm_plane> planes;
    mm_array<c_renderer_forward_caster> opaque_casters;
    // texture is the caster's alpha texture.
    mm_array<c_renderer_forward_textured_item> alpha_casters;
    mm_array<c_renderer_forward_model_entry> models;
};

/*
 * Layout of the alpha-tested colour pass, which takes its diffuse and alpha textures through
 * separate samplers.
 */
#include "game/render/c_material_deferred_pass_a_alpha.h"

#include "engine/gpu/mm_vertex_format.h"

// The closing 1 is the slot of mat_world, second in the name list.
const mm_material_layout c_material_deferred_pass_a_alpha::LAYOUT = {
    "deferred/pass_a_alpha",
    {mm_vertex_format::POSITION, mm_vertex_format::COORD0},
    {"mat_view_proj", "mat_world", "texture_diffuse", "texture_alpha", "texture_depth", "texture_normal", "screen_size",
     "mat_proj_inv"},
    mm_material_layout::BIND_VIEW_PROJ,
    1,
};

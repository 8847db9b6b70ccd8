/*
 * Layout of the alpha-tested normal pass: the inputs of the opaque one plus an alpha texture.
 */
#include "game/render/c_material_deferred_pass_b_alpha.h"

#include "engine/gpu/mm_vertex_format.h"

// texture_alpha comes last, so mat_view keeps slot 3.
const mm_material_layout c_material_deferred_pass_b_alpha::LAYOUT = {
    "deferred/pass_b_alpha",
    {mm_vertex_format::POSITION, mm_vertex_format::COORD0, mm_vertex_format::NORMAL, mm_vertex_format::TANGENT,
     mm_vertex_format::BITANGENT},
    {"mat_view_proj", "mat_world", "texture_normal", "mat_view", "texture_alpha"},
    mm_material_layout::BIND_WITH_VIEW,
    1,
};

/*
 * Layout of the opaque normal pass, whose vertices carry a full tangent frame.
 */
#include "game/render/c_material_deferred_pass_b.h"

#include "engine/gpu/mm_vertex_format.h"

// BIND_WITH_VIEW goes with mat_view, listed here at slot 3.
const mm_material_layout c_material_deferred_pass_b::LAYOUT = {
    "deferred/pass_b",
    {mm_vertex_format::POSITION, mm_vertex_format::COORD0, mm_vertex_format::NORMAL, mm_vertex_format::TANGENT,
     mm_vertex_format::BITANGENT},
    {"mat_view_proj", "mat_world", "texture", "mat_view"},
    mm_material_layout::BIND_WITH_VIEW,
    1,
};

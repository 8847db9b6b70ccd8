/*
 * Layout of the composite material; the uniform names stand in the order of the UNIFORM_ indices.
 */
#include "game/render/c_material_deferred.h"

#include "engine/gpu/mm_vertex_format.h"

const mm_material_layout c_material_deferred::LAYOUT = {
    "deferred/composite",
    {mm_vertex_format::POSITION, mm_vertex_format::COORD0},
    {"mat_view_proj", "texture_depth", "mat_proj_inv", "texture_color"},
    mm_material_layout::BIND_VIEW_PROJ,
    mm_material_layout::NO_WORLD,
};

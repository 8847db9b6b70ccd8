/*
 * Layout of the alpha depth material, with "textureAlpha" placed after the matrices so that
 * "mat_world" keeps index 1.
 */
#include "game/render/c_material_deferred_depth_alpha.h"

#include "engine/gpu/mm_vertex_format.h"

const mm_material_layout c_material_deferred_depth_alpha::LAYOUT = {
    "deferred/depth_alpha",
    {mm_vertex_format::POSITION, mm_vertex_format::COORD0},
    {"mat_view_proj", "mat_world", "textureAlpha"},
    mm_material_layout::BIND_VIEW_PROJ,
    1,
};

/*
 * Layout of the depth material; the closing 1 is the index of "mat_world" among the uniforms.
 */
#include "game/render/c_material_deferred_depth.h"

#include "engine/gpu/mm_vertex_format.h"

const mm_material_layout c_material_deferred_depth::LAYOUT = {
    "deferred/depth",
    {mm_vertex_format::POSITION},
    {"mat_view_proj", "mat_world"},
    mm_material_layout::BIND_VIEW_PROJ,
    1,
};

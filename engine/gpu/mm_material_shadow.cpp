/*
 * Layout for depth-only casters: bind fills uniform slot 0, set_world fills slot 1.
 */
#include "engine/gpu/mm_material_shadow.h"

#include "engine/gpu/mm_vertex_format.h"

const mm_material_layout mm_material_shadow::LAYOUT = {
    "shaders/shader_depth",
    {mm_vertex_format::POSITION},
    {"mat_view_proj", "mat_world"},
    mm_material_layout::BIND_VIEW_PROJ,
    1,
};

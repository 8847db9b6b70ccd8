/*
 * Like the opaque caster layout, plus texture coordinate 0 and a sampler in uniform slot 2.
 */
#include "engine/gpu/mm_material_shadow_alpha.h"

#include "engine/gpu/mm_vertex_format.h"

const mm_material_layout mm_material_shadow_alpha::LAYOUT = {
    "shaders/shader_depth_alpha",
    {mm_vertex_format::POSITION, mm_vertex_format::COORD0},
    {"mat_view_proj", "mat_world", "textureAlpha"},
    mm_material_layout::BIND_VIEW_PROJ,
    1,
};

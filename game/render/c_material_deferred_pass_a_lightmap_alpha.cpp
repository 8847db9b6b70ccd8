/*
 * Layout of the alpha-tested lightmapped colour pass, which needs a second set of texture
 * coordinates.
 */
#include "game/render/c_material_deferred_pass_a_lightmap_alpha.h"

#include "engine/gpu/mm_vertex_format.h"

// The closing 1 is mat_world's slot.
const mm_material_layout c_material_deferred_pass_a_lightmap_alpha::LAYOUT = {
    "deferred/pass_a_lightmap_alpha",
    {mm_vertex_format::POSITION, mm_vertex_format::COORD0, mm_vertex_format::COORD1},
    {"mat_view_proj", "mat_world", "texture_diffuse", "texture_lightmap", "texture_alpha"},
    mm_material_layout::BIND_VIEW_PROJ,
    1,
};

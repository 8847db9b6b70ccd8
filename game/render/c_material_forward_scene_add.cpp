/*
 * Layout of the additive program, which needs one texture and no lighting inputs.
 */
#include "game/render/c_material_forward_scene_add.h"

#include "engine/gpu/mm_vertex_format.h"

// The world slot is given by its enum name.
const mm_material_layout c_material_forward_scene_add::LAYOUT = {
    "forward/scene_add",
    {mm_vertex_format::POSITION, mm_vertex_format::COORD0},
    {"mat_view_proj", "mat_world", "texture_diffuse"},
    mm_material_layout::BIND_VIEW_PROJ,
    UNIFORM_MAT_WORLD,
};

/*
 * Declares the cone program's layout: its vertex inputs and its uniforms, named in the order of
 * the header's slot numbers.
 */
#include "game/render/c_material_forward_scene_cone.h"

#include "engine/gpu/mm_vertex_format.h"

const mm_material_layout c_material_forward_scene_cone::LAYOUT = {
    "forward/scene_cone",
    {mm_vertex_format::POSITION, mm_vertex_format::COORD0},
    {"mat_view_proj", "mat_world", "texture_diffuse", "texture_shadow", "world_to_light_matrix"},
    mm_material_layout::BIND_VIEW_PROJ,
    UNIFORM_MAT_WORLD,
};

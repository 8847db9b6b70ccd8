/*
 * Declares the water program's layout: position-only vertices, and uniforms named in the order of
 * the header's slot numbers.
 */
#include "game/render/c_material_forward_scene_water.h"

#include "engine/gpu/mm_vertex_format.h"

const mm_material_layout c_material_forward_scene_water::LAYOUT = {
    "forward/scene_water",
    {mm_vertex_format::POSITION},
    {"mat_view_proj", "mat_world", "camera_pos", "fog_color", "is_surface"},
    mm_material_layout::BIND_VIEW_PROJ,
    UNIFORM_MAT_WORLD,
};

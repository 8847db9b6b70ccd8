/*
 * Layout of the water program, for both surfaces and volumes.
 */
#include "game/render/c_material_deferred_water.h"

#include "engine/gpu/mm_vertex_format.h"

// The nullptr holds slot 3 open so that screen_size stays at 4, as in the enum.
const mm_material_layout c_material_deferred_water::LAYOUT = {
    "deferred/water",
    {mm_vertex_format::POSITION},
    {"mat_view_proj", "mat_world", "texture_depth", nullptr, "screen_size", "blend_scale", "camera_pos", "fog_color",
     "is_surface"},
    mm_material_layout::BIND_VIEW_PROJ,
    1,
};

/*
 * Layout of the rain program, and an init that also restarts the scroll.
 */
#include "game/render/c_material_deferred_rain.h"

#include "engine/gpu/mm_vertex_format.h"

const mm_material_layout c_material_deferred_rain::LAYOUT = {
    "deferred/rain",
    {mm_vertex_format::POSITION},
    {"mat_view_proj", "mat_world", "texture_depth", "texture_diffuse", "screen_size", "height_offset"},
    mm_material_layout::BIND_VIEW_PROJ,
    1,
};

void c_material_deferred_rain::init(mm_context* context)
{
    mm_material_slots::init(context);
    // A repeated init starts the scroll from 0 again, whatever offset had built up.
    height_offset = 0.0f;
}

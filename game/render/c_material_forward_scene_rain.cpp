/*
 * Holds the rain program's layout and the scroll state that init resets and advance moves.
 */
#include "game/render/c_material_forward_scene_rain.h"

#include "engine/gpu/mm_vertex_format.h"

#include <cmath>

const mm_material_layout c_material_forward_scene_rain::LAYOUT = {
    "forward/scene_rain",
    {mm_vertex_format::POSITION},
    {"mat_view_proj", "mat_world", "texture_diffuse", "height_offset"},
    mm_material_layout::BIND_VIEW_PROJ,
    UNIFORM_MAT_WORLD,
};

void c_material_forward_scene_rain::init(mm_context* context)
{
    mm_material_slots::init(context);
    height_offset = 0.0f;
}

void c_material_forward_scene_rain::advance()
{
    // The wrap keeps the offset bounded: 31.98 plus a step is 32.02, which becomes about 0.02.
    height_offset = std::fmod(height_offset + RAIN_STEP, RAIN_PERIOD);
}

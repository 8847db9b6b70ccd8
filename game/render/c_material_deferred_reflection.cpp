/*
 * Layout of the puddle reflection program, which samples a reflection and a diffuse texture.
 */
#include "game/render/c_material_deferred_reflection.h"

#include "engine/gpu/mm_vertex_format.h"

// The 1 is mat_world's slot.
const mm_material_layout c_material_deferred_reflection::LAYOUT = {
    "deferred/reflection",
    {mm_vertex_format::POSITION, mm_vertex_format::COORD0},
    {"mat_view_proj", "mat_world", "texture_reflect", "texture_diffuse", "screen_size", "blend_scale"},
    mm_material_layout::BIND_VIEW_PROJ,
    1,
};

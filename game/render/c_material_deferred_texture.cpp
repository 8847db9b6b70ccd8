/*
 * Layout of the debug view program, which shows one texture.
 */
#include "game/render/c_material_deferred_texture.h"

#include "engine/gpu/mm_vertex_format.h"

// The 0 leaves attribute slot 1 empty and puts COORD0 in slot 2.
const mm_material_layout c_material_deferred_texture::LAYOUT = {
    "deferred/texture",
    {mm_vertex_format::POSITION, 0, mm_vertex_format::COORD0},
    {"mat_view_proj", "texture", "mode"},
    mm_material_layout::BIND_VIEW_PROJ,
    mm_material_layout::NO_WORLD,
};

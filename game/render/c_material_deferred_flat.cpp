/*
 * Layout of the flat colour material and the upload of its packed colour.
 */
#include "game/render/c_material_deferred_flat.h"

#include "engine/gpu/mm_vertex_format.h"

const mm_material_layout c_material_deferred_flat::LAYOUT = {
    "deferred/flat",
    {mm_vertex_format::POSITION},
    {"mat_view_proj", "mat_world", "flat_color"},
    mm_material_layout::BIND_VIEW_PROJ,
    1,
};

void c_material_deferred_flat::unpack_color(uint32_t colour, float out[4])
{
    // The lowest byte comes first: 0x80FF0000 gives (0, 0, 1, 0.502), the last being 128 / 255.
    for (int i = 0; i < 4; ++i)
        out[i] = float((colour >> (8 * i)) & 0xFF) / 255.0f;
}

void c_material_deferred_flat::set_color(uint32_t colour)
{
    float rgba[4];
    unpack_color(colour, rgba);
    set_vec4(UNIFORM_FLAT_COLOR, rgba[0], rgba[1], rgba[2], rgba[3]);
}

/*
 * Translates a vertex-format bit into the shader's attribute name.
 */
#include "engine/gpu/mm_material_layout.h"

#include "engine/gpu/mm_vertex_format.h"

namespace {

// Ordered by bit number: entry i belongs to bit 1 << i, so 16 finds "vertexNormal_in".
const char* const ATTRIBUTE_NAMES[] = {
    "vertexPosition_in", "vertexColor_in",   "vertexCoord0_in",    "vertexCoord1_in",
    "vertexNormal_in",   "vertexTangent_in", "vertexBitangent_in",
};
static_assert(sizeof(ATTRIBUTE_NAMES) / sizeof(ATTRIBUTE_NAMES[0]) == mm_vertex_format::ATTRIBUTE_COUNT,
              "one name per vertex attribute");

} // namespace

const char* mm_material_layout::attribute_name(uint32_t bit)
{
    for (uint32_t i = 0; i < mm_vertex_format::ATTRIBUTE_COUNT; ++i) {
        // Zero and combined bits equal no single shift and fall through to null.
        if (bit == (1u << i))
            return ATTRIBUTE_NAMES[i];
    }
    return nullptr;
}

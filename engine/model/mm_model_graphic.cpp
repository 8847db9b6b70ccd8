/*
 * Turns one "graphic" element into a complete quad. The constructor first writes what is the same
 * for every graphic, namely indices, normals, tangents and bitangents, then overwrites position
 * and texture coordinate of each vertex with values bound from the archive.
 */
#include "engine/model/mm_model_graphic.h"

#include "engine/math/mm_geometry_local.h"
#include "engine/core/mm_globals.h"
#include "engine/math/mm_vec2.h"

#include <cstring>

namespace {

// Two triangles, 1-0-3 and 3-2-1, share the edge between vertices 1 and 3 and run the same way
// round the quad.
const uint16_t GRAPHIC_INDICES[mm_model_graphic::INDEX_COUNT] = {1, 0, 3, 3, 2, 1};
const char* const CORNER_NAMES[mm_model_graphic::VERTEX_COUNT] = {"v0", "v1", "v2", "v3"};
const char* const COORD_NAMES[mm_model_graphic::VERTEX_COUNT] = {"t0", "t1", "t2", "t3"};

} // namespace

mm_model_graphic::mm_model_graphic(mm_context* context, mm_xml_archive& archive, mm_xml_archive::node* element)
{
    buffer = context->queue_load(new mm_render_buffer(VERTEX_MASK, VERTEX_COUNT, INDEX_COUNT));
    memset(buffer->vertices.data(), 0, size_t(buffer->vertices.byte_size()));
    memcpy(buffer->indices.data(), GRAPHIC_INDICES, sizeof GRAPHIC_INDICES);
    const mm_vec3 tangent = {g_force_forward_render ? -1.0f : 1.0f, 0.0f, 0.0f};
    for (uint32_t i = 0; i < VERTEX_COUNT; ++i) {
        mm_vertex_set_vec3(buffer->vertices, i, MM_ATTRIBUTE_NORMAL, {0.0f, 0.0f, -1.0f});
        mm_vertex_set_vec3(buffer->vertices, i, MM_ATTRIBUTE_TANGENT, tangent);
        mm_vertex_set_vec3(buffer->vertices, i, MM_ATTRIBUTE_BITANGENT, {0.0f, -1.0f, 0.0f});
    }

    archive.bind_string(element, "name", &name);
    archive.bind_u16(element, "material_index", &material_index);
    for (uint32_t k = 0; k < VERTEX_COUNT; ++k) {
        mm_vec3 corner;
        mm_vec2 coord;
        archive.bind_vec3(element, CORNER_NAMES[k], &corner);
        archive.bind_vec2(element, COORD_NAMES[k], &coord);
        mm_vertex_set_vec3(buffer->vertices, 3 - k, MM_ATTRIBUTE_POSITION, corner);
        // For k = 0, "v0" and "t0" fill vertex 3, and a coordinate of (0.25, 0.75) is stored as
        // (0.25, 0.25).
        mm_vertex_set_coord0(buffer->vertices, 3 - k, coord.x, 1.0f - coord.y);
    }
}

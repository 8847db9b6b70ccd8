/*
 * Sizes one render buffer for many quads and fills it quad by quad. resize creates, reallocates or
 * removes the buffer; since the old contents are lost, the owner then sets count, calls
 * fill_indices and writes the vertices again. The index writer and the per-quad setters share the
 * limit computed by quads_held.
 */
#include "engine/gpu/mm_quad_batch.h"

#include "engine/math/mm_geometry_local.h"

#include <cstdio>

namespace {

// Quads the buffer has room for: whole quads of both vertices and indices,
// in a format that holds positions and texture coordinates.
uint32_t quads_held(const mm_render_buffer* buffer)
{
    const uint32_t needed = mm_vertex_format::POSITION | mm_vertex_format::COORD0;
    if (!buffer || (buffer->vertices.format().mask() & needed) != needed)
        return 0;
    // Integer division drops partial quads: 10 vertices and 6 indices allow 2 and 1, so one quad
    // is held.
    uint32_t by_vertices = buffer->vertices.count() / 4;
    uint32_t by_indices = buffer->indices.count() / 6;
    return by_vertices < by_indices ? by_vertices : by_indices;
}

} // namespace

void mm_quad_batch::resize(mm_context* context, uint32_t quad_count, uint32_t vertex_count, uint32_t index_count)
{
    // MAX_VERTICES is 65536, as many vertices as 16-bit indices can address. Each count is clamped
    // on its own.
    if (vertex_count > MAX_VERTICES || index_count > MAX_INDICES) {
        printf("mm_quad_batch : %u quads asked, the batch holds %u; the rest are dropped\n", quad_count,
               uint32_t(MAX_QUADS));
        if (vertex_count > MAX_VERTICES)
            vertex_count = MAX_VERTICES;
        if (index_count > MAX_INDICES)
            index_count = MAX_INDICES;
    }
    // Both counts, not their product: the product of two large counts can wrap to 0.
    bool empty = vertex_count == 0 || index_count == 0;
    if (buffer) {
        if (empty) {
            context->resource_queue.remove(buffer);
            buffer = nullptr;
            return;
        }
        // The buffer object is reused, so pointers to it stay valid. A buffer of another format
        // handed in by the owner becomes format 7 here.
        buffer->set_format(VERTEX_MASK, vertex_count, index_count);
        context->queue_update(buffer);
        return;
    }
    if (!empty)
        buffer = context->queue_load(new mm_render_buffer(VERTEX_MASK, vertex_count, index_count));
}

void mm_quad_batch::fill_indices()
{
    // Cast directly, a count of -1 would become 4294967295 and then be cut to the whole buffer
    // instead of to nothing.
    uint32_t quads = count > 0 ? uint32_t(count) : 0;
    uint32_t held = quads_held(buffer);
    if (quads > held)
        quads = held;
    uint16_t* indices = quads ? buffer->indices.data() : nullptr;
    for (uint32_t q = 0; q < quads; ++q) {
        // Fits 16 bits up to the last of 16384 quads: q = 16383 gives v = 65532 and a highest
        // index of 65535.
        const uint16_t v = uint16_t(4 * q);
        const uint16_t quad[6] = {uint16_t(v + 1), v, uint16_t(v + 3), uint16_t(v + 3), uint16_t(v + 2),
                                  uint16_t(v + 1)};
        for (uint32_t i = 0; i < 6; ++i)
            indices[6 * q + i] = quad[i];
    }
}

void mm_quad_batch::set_quad_positions(uint32_t quad, float x0, float x1, float y_bottom, float y_top)
{
    if (quad >= quads_held(buffer))
        return;
    const mm_vec3 corners[4] = {{x0, y_top, 0.0f}, {x1, y_top, 0.0f}, {x1, y_bottom, 0.0f}, {x0, y_bottom, 0.0f}};
    // Quad 2, for example, writes vertices 8 to 11.
    for (uint32_t i = 0; i < 4; ++i)
        mm_vertex_set_vec3(buffer->vertices, 4 * quad + i, MM_ATTRIBUTE_POSITION, corners[i]);
}

void mm_quad_batch::set_quad_corners(uint32_t quad, const mm_vec3 (&corners)[4])
{
    if (quad >= quads_held(buffer))
        return;
    for (uint32_t i = 0; i < 4; ++i)
        mm_vertex_set_vec3(buffer->vertices, 4 * quad + i, MM_ATTRIBUTE_POSITION, corners[i]);
}

void mm_quad_batch::set_tangent_frame(const mm_vec3& normal, const mm_vec3& tangent, const mm_vec3& bitangent)
{
    const uint32_t needed = mm_vertex_format::NORMAL | mm_vertex_format::TANGENT | mm_vertex_format::BITANGENT;
    if (!buffer || (buffer->vertices.format().mask() & needed) != needed)
        return;
    // Covers the whole buffer whatever count says, so quads put to use later already have their
    // frame, until the storage is reallocated.
    for (uint32_t v = 0; v < buffer->vertices.count(); ++v) {
        mm_vertex_set_vec3(buffer->vertices, v, MM_ATTRIBUTE_NORMAL, normal);
        mm_vertex_set_vec3(buffer->vertices, v, MM_ATTRIBUTE_TANGENT, tangent);
        mm_vertex_set_vec3(buffer->vertices, v, MM_ATTRIBUTE_BITANGENT, bitangent);
    }
}

void mm_quad_batch::set_quad_uvs(uint32_t quad, float u0, float u1, float v_bottom, float v_top)
{
    if (quad >= quads_held(buffer))
        return;
    const float uvs[4][2] = {{u0, v_top}, {u1, v_top}, {u1, v_bottom}, {u0, v_bottom}};
    for (uint32_t i = 0; i < 4; ++i)
        mm_vertex_set_coord0(buffer->vertices, 4 * quad + i, uvs[i][0], uvs[i][1]);
}

// Helpers of the engine's drawing blocks (quads, quad batches, box meshes,
// model graphics and model instances): single vertex attributes written into
// or read from a render buffer's CPU copy with the buffer's own stride and
// offsets, and the indexed draw of a whole buffer.
//
// Writers check the vertex against the array's count and the attribute
// against its format in debug builds; callers check indices that come from
// files or from their own callers first. Main thread only.
#pragma once

#include "engine/app/mm_context.h"
#include "engine/gpu/mm_material.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/math/mm_transform.h"
#include "engine/math/mm_vec3.h"
#include "engine/gpu/mm_vertex_array.h"
#include "engine/gpu/mm_vertex_format.h"

#include <GL/glew.h>

#include <cassert>
#include <cstdint>
#include <cstring>

// Attribute numbers of mm_vertex_format::offset.
enum : uint32_t {
    MM_ATTRIBUTE_POSITION = 0,
    MM_ATTRIBUTE_COLOR = 1,
    MM_ATTRIBUTE_COORD0 = 2,
    MM_ATTRIBUTE_NORMAL = 4,
    MM_ATTRIBUTE_TANGENT = 5,
    MM_ATTRIBUTE_BITANGENT = 6,
};

inline unsigned char* mm_vertex_attribute(mm_vertex_array& vertices, uint32_t vertex, uint32_t attribute)
{
    assert(vertex < vertices.count() && "mm_vertex_attribute: vertex past the array's count");
    assert((vertices.format().mask() & (1u << attribute)) && "mm_vertex_attribute: the format lacks the attribute");
    return vertices.data() + size_t(vertex) * vertices.stride() + vertices.format().offset(attribute);
}

inline void mm_vertex_set_vec3(mm_vertex_array& vertices, uint32_t vertex, uint32_t attribute, const mm_vec3& value)
{
    const float xyz[3] = {value.x, value.y, value.z};
    memcpy(mm_vertex_attribute(vertices, vertex, attribute), xyz, sizeof xyz);
}

inline mm_vec3 mm_vertex_get_vec3(mm_vertex_array& vertices, uint32_t vertex, uint32_t attribute)
{
    float xyz[3];
    memcpy(xyz, mm_vertex_attribute(vertices, vertex, attribute), sizeof xyz);
    return {xyz[0], xyz[1], xyz[2]};
}

inline void mm_vertex_set_coord0(mm_vertex_array& vertices, uint32_t vertex, float u, float v)
{
    const float uv[2] = {u, v};
    memcpy(mm_vertex_attribute(vertices, vertex, MM_ATTRIBUTE_COORD0), uv, sizeof uv);
}

// colour is packed RGBA8 with red in the lowest byte; stored red first.
inline void mm_vertex_set_color(mm_vertex_array& vertices, uint32_t vertex, uint32_t colour)
{
    const unsigned char rgba[4] = {static_cast<unsigned char>(colour), static_cast<unsigned char>(colour >> 8),
                                   static_cast<unsigned char>(colour >> 16), static_cast<unsigned char>(colour >> 24)};
    memcpy(mm_vertex_attribute(vertices, vertex, MM_ATTRIBUTE_COLOR), rgba, sizeof rgba);
}

inline uint32_t mm_vertex_get_color(mm_vertex_array& vertices, uint32_t vertex)
{
    unsigned char rgba[4];
    memcpy(rgba, mm_vertex_attribute(vertices, vertex, MM_ATTRIBUTE_COLOR), sizeof rgba);
    return uint32_t(rgba[0]) | uint32_t(rgba[1]) << 8 | uint32_t(rgba[2]) << 16 | uint32_t(rgba[3]) << 24;
}

// Binds buffer, hands world to the bound material and draws all of the
// buffer's triangles. Draws nothing without a bound material or before the
// buffer's load has made its GL buffers: with no index buffer bound, GL would
// read the indices from address 0.
inline void mm_draw_render_buffer(mm_context* context, mm_render_buffer* buffer, const mm_transform& world)
{
    context->bind_render_buffer(buffer);
    if (!context->current_material)
        return;
    context->current_material->set_world(world);
    if (!buffer->vertex_buffer.buffer || !buffer->index_buffer.buffer || !buffer->indices.count())
        return;
    glDrawElements(GL_TRIANGLES, GLsizei(buffer->indices.count()), GL_UNSIGNED_SHORT, nullptr);
}

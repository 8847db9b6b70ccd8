/*
 * Writes a textured quad, or a thick line made of three joined quads, into a render buffer and
 * draws it through the context. The buffer comes from init or from the owner and must be in place
 * before a setter runs. Each setter rewrites one attribute and leaves the others alone, so
 * positions, texture coordinates and colour can change independently.
 */
#include "engine/gpu/mm_quad.h"

#include "engine/math/mm_geometry_local.h"

#include <cstring>

namespace {

// Both triangles wind counterclockwise with y up and share the diagonal between corners 1 and 3;
// swapping two indices would flip a triangle's facing.
const uint16_t QUAD_INDICES[mm_quad::QUAD_INDEX_COUNT] = {1, 0, 3, 3, 2, 1};
// Three quads over the vertex pairs 0-1, 2-3, 4-5 and 6-7: start cap, body, end cap. Neighbouring
// quads reuse a pair, so 8 vertices are enough for 18 indices.
const uint16_t LINE_INDICES[mm_quad::LINE_INDEX_COUNT] = {1, 0, 2, 2, 3, 1, 3, 2, 4, 4, 5, 3, 5, 4, 6, 6, 7, 5};
// Even vertices lie on the +s side of the line in set_line_positions and take v 1; odd ones take v
// 0.
const float LINE_UVS[mm_quad::LINE_VERTEX_COUNT][2] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {0.5f, 1.0f}, {0.5f, 0.0f},
                                                       {0.5f, 1.0f}, {0.5f, 0.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};

bool holds_line(const mm_render_buffer* buffer)
{
    // The format must match exactly, while the counts may be larger; the line writers leave the
    // surplus untouched.
    return buffer && buffer->vertices.format().mask() == mm_quad::VERTEX_MASK &&
           buffer->vertices.count() >= mm_quad::LINE_VERTEX_COUNT &&
           buffer->indices.count() >= mm_quad::LINE_INDEX_COUNT;
}

// Four vertices carrying the attribute a setter writes; flat quads of other
// formats (the world's format-5 sprites and flipbooks) share the setters.
bool holds_quad(const mm_render_buffer* buffer, uint32_t attribute_bit)
{
    return buffer && (buffer->vertices.format().mask() & attribute_bit) &&
           buffer->vertices.count() >= mm_quad::QUAD_VERTEX_COUNT;
}

} // namespace

void mm_quad::init(mm_context* context, mm_material* material, uint32_t mask)
{
    assert((mask & mm_vertex_format::POSITION) && mask < mm_vertex_format::MASK_LIMIT &&
           "mm_quad::init: a quad's format holds a position");
    this->material = material;
    buffer = context->queue_load(new mm_render_buffer(mask, QUAD_VERTEX_COUNT, QUAD_INDEX_COUNT));
    // Defined bytes until the setters run, so an early upload sends no garbage.
    memset(buffer->vertices.data(), 0, size_t(buffer->vertices.byte_size()));
    // Copies 12 bytes, exactly the six 16-bit indices allocated above.
    memcpy(buffer->indices.data(), QUAD_INDICES, sizeof QUAD_INDICES);
}

void mm_quad::set_positions(float x0, float x1, float y0, float y1)
{
    assert(holds_quad(buffer, mm_vertex_format::POSITION) &&
           "mm_quad: init the quad (or give it a 4-vertex buffer with positions) before setting it");
    // The assert is gone when NDEBUG is defined, so this repeated test is what keeps writes off a
    // null or unsuitable buffer.
    if (!holds_quad(buffer, mm_vertex_format::POSITION))
        return;
    // For example, x 0 to 10 and y 0 to 5 give (0, 5), (10, 5), (10, 0), (0, 0).
    const mm_vec3 corners[QUAD_VERTEX_COUNT] = {{x0, y1, 0.0f}, {x1, y1, 0.0f}, {x1, y0, 0.0f}, {x0, y0, 0.0f}};
    for (uint32_t i = 0; i < QUAD_VERTEX_COUNT; ++i)
        mm_vertex_set_vec3(buffer->vertices, i, MM_ATTRIBUTE_POSITION, corners[i]);
}

void mm_quad::set_uvs(float u_left, float u_right, float v_bottom, float v_top)
{
    assert(holds_quad(buffer, mm_vertex_format::COORD0) &&
           "mm_quad: init the quad (or give it a 4-vertex buffer with texture coordinates) before setting it");
    if (!holds_quad(buffer, mm_vertex_format::COORD0))
        return;
    // Same corner order as set_positions, so v_top goes to the vertices at y1; passing the two v
    // values swapped flips the image vertically.
    const float uvs[QUAD_VERTEX_COUNT][2] = {
        {u_left, v_top}, {u_right, v_top}, {u_right, v_bottom}, {u_left, v_bottom}};
    for (uint32_t i = 0; i < QUAD_VERTEX_COUNT; ++i)
        mm_vertex_set_coord0(buffer->vertices, i, uvs[i][0], uvs[i][1]);
}

void mm_quad::set_color(uint32_t colour)
{
    assert(buffer && buffer->vertices.format().mask() == VERTEX_MASK &&
           "mm_quad: init the quad (or give it a format-7 buffer) before colouring it");
    if (!buffer || buffer->vertices.format().mask() != VERTEX_MASK)
        return;
    for (uint32_t i = 0; i < buffer->vertices.count(); ++i)
        mm_vertex_set_color(buffer->vertices, i, colour);
}

uint32_t mm_quad::color() const
{
    // A stored colour can also be 0, so the result alone does not tell a caller that the buffer is
    // missing.
    if (!buffer || buffer->vertices.format().mask() != VERTEX_MASK || !buffer->vertices.count())
        return 0;
    return mm_vertex_get_color(buffer->vertices, 0);
}

void mm_quad::draw(mm_context* context, const mm_transform& transform)
{
    assert(buffer && material && "mm_quad: init the quad before drawing it");
    if (!buffer || !material)
        return;
    // The material goes first because its uniform uploads act on the program in use.
    context->bind_material(material);
    mm_draw_render_buffer(context, buffer, transform);
}

void mm_quad::fill_line_indices()
{
    assert(holds_line(buffer) && "mm_quad: a thick line needs a format-7 buffer of 8 vertices and 18 indices");
    if (!holds_line(buffer))
        return;
    memcpy(buffer->indices.data(), LINE_INDICES, sizeof LINE_INDICES);
    for (uint32_t i = 0; i < LINE_VERTEX_COUNT; ++i)
        mm_vertex_set_coord0(buffer->vertices, i, LINE_UVS[i][0], LINE_UVS[i][1]);
}

void mm_quad::set_line_positions(float half_width, const mm_vec3& p0, const mm_vec3& p1)
{
    assert(holds_line(buffer) && "mm_quad: a thick line needs a format-7 buffer of 8 vertices and 18 indices");
    if (!holds_line(buffer))
        return;
    mm_vec3 n = p1 - p0;
    n.normalize();
    const mm_vec3 d = n * half_width;
    // s is d turned a quarter clockwise in the xy plane. With p0 (0, 0), p1 (10, 0) and half_width
    // 2, d is (2, 0) and s is (0, -2): vertices 0 and 1 are (-2, -2) and (-2, 2), vertices 6 and 7
    // are (12, -2) and (12, 2). z plays no part in s, so a line that also runs along z comes out
    // narrower.
    const mm_vec3 s = {d.y, -d.x, 0.0f};
    const mm_vec3 positions[LINE_VERTEX_COUNT] = {p0 - d + s, p0 - d - s, p0 + s,     p0 - s,
                                                  p1 + s,     p1 - s,     p1 + d + s, p1 + d - s};
    for (uint32_t i = 0; i < LINE_VERTEX_COUNT; ++i)
        mm_vertex_set_vec3(buffer->vertices, i, MM_ATTRIBUTE_POSITION, positions[i]);
}

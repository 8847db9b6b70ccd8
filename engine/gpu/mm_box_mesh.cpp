/*
 * Builds a box as six separate quads in a CPU-side render buffer. The indices depend only on the
 * face count, so one call to fill_indices serves the buffer for good, while set_bounds rewrites
 * the positions whenever the box changes. Both rely on the same numbering: corner c of face f is
 * vertex 4f + c.
 */
#include "engine/gpu/mm_box_mesh.h"

#include "engine/math/mm_aabb.h"
#include "engine/math/mm_geometry_local.h"

namespace {

// Larger buffers and formats with further attributes pass too. The null test comes first, so an
// unset buffer gives false.
bool holds_box(const mm_render_buffer* buffer)
{
    return buffer && (buffer->vertices.format().mask() & mm_box_mesh::VERTEX_MASK) &&
           buffer->vertices.count() >= mm_box_mesh::VERTEX_COUNT && buffer->indices.count() >= mm_box_mesh::INDEX_COUNT;
}

// Per face and corner: which of min (0) or max (1) gives x, y and z.
const uint8_t FACE_CORNERS[6][4][3] = {
    {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, // z = z0
    {{0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}}, // z = z1
    {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, // x = x0
    {{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}}, // y = y1
    {{1, 1, 0}, {1, 0, 0}, {1, 0, 1}, {1, 1, 1}}, // x = x1
    {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 1}}, // y = y0
};
static_assert(sizeof FACE_CORNERS / sizeof FACE_CORNERS[0] * 4 == mm_box_mesh::VERTEX_COUNT,
              "four corners for each of the six faces");

} // namespace

void mm_box_mesh::fill_indices()
{
    assert(holds_box(buffer) && "mm_box_mesh: give the box a format-1 buffer of 24 vertices and 36 indices first");
    if (!holds_box(buffer))
        return;
    uint16_t* indices = buffer->indices.data();
    for (uint16_t f = 0; f < 6; ++f) {
        // Face 1 has v = 4 and gets 4, 5, 7 and 5, 6, 7: two triangles sharing the diagonal from 5
        // to 7.
        const uint16_t v = uint16_t(4 * f);
        const uint16_t face[6] = {v,               uint16_t(v + 1), uint16_t(v + 3),
                                  uint16_t(v + 1), uint16_t(v + 2), uint16_t(v + 3)};
        for (uint32_t i = 0; i < 6; ++i)
            indices[6 * f + i] = face[i];
    }
}

void mm_box_mesh::set_bounds(const mm_aabb& box)
{
    assert(holds_box(buffer) && "mm_box_mesh: give the box a format-1 buffer of 24 vertices and 36 indices first");
    if (!holds_box(buffer))
        return;
    const mm_vec3* ends[2] = {&box.min, &box.max};
    for (uint32_t f = 0; f < 6; ++f) {
        for (uint32_t c = 0; c < 4; ++c) {
            // Vertex 5 is face 1, corner 1, whose picks 0, 1, 1 give (min.x, max.y, max.z).
            const uint8_t* pick = FACE_CORNERS[f][c];
            mm_vec3 corner = {ends[pick[0]]->x, ends[pick[1]]->y, ends[pick[2]]->z};
            mm_vertex_set_vec3(buffer->vertices, 4 * f + c, MM_ATTRIBUTE_POSITION, corner);
        }
    }
}

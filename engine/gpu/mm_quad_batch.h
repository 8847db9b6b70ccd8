// mm_quad_batch: many quads in one render buffer, drawn with one draw call:
// the glyphs of one font slot, crane ropes and lift cables.
//
// Quad q uses vertices 4q .. 4q+3 (corners as mm_quad: top left, top right,
// bottom right, bottom left) and indices 6q .. 6q+5. Indices are 16-bit, so
// a batch holds at most MAX_QUADS quads: resize keeps the buffer to that
// size with one log line, and quads past what the buffer holds are dropped
// by every writer.
//
// resize makes format-7 buffers (position, colour, texture coordinate 0);
// an owner may hand the batch a buffer of another format with positions and
// texture coordinates (lift cables and crane ropes also carry normals and
// tangents), which the writers fill alike.
//
// The batch does not own its buffer: resize queues a new one in the context
// and takes an emptied one out of the context's resource queue. count is set
// by the owner. Writers change the buffer's CPU copy only. No GL calls. Main
// thread only.
#pragma once

#include <cstdint>

class mm_context;
class mm_render_buffer;
struct mm_vec3;

class mm_quad_batch {
public:
    enum : uint32_t {
        VERTEX_MASK = 7,
        MAX_QUADS = 16384,
        MAX_VERTICES = MAX_QUADS * 4,
        MAX_INDICES = MAX_QUADS * 6,
    };

    // Storage for vertex_count vertices and index_count indices (contents
    // lost), queued for upload or for loading; with either count 0 the buffer
    // leaves the resource queue and becomes null. quad_count is the caller's
    // own figure and only names the size in the log line.
    void resize(mm_context* context, uint32_t quad_count, uint32_t vertex_count, uint32_t index_count);
    // For each quad q below count: 4q+1, 4q, 4q+3, 4q+3, 4q+2, 4q+1.
    void fill_indices();
    void set_quad_positions(uint32_t quad, float x0, float x1, float y_bottom, float y_top);
    // Corners in the batch's corner order, anywhere in space.
    void set_quad_corners(uint32_t quad, const mm_vec3 (&corners)[4]);
    void set_quad_uvs(uint32_t quad, float u0, float u1, float v_bottom, float v_top);
    // One normal, tangent and bitangent into every vertex of the buffer;
    // nothing for a format without all three.
    void set_tangent_frame(const mm_vec3& normal, const mm_vec3& tangent, const mm_vec3& bitangent);

    mm_render_buffer* buffer = nullptr;
    int count = 0;
};

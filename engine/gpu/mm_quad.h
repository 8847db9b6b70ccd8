// mm_quad: one textured quad with its material, the face of every UI widget
// and in-world marker; the same holder carries the eight-vertex thick line of
// the UI lines, slider tracks and button underlines.
//
// Vertices are format 7 (position, colour, texture coordinate 0), or another
// format holding what the setters write (smoke sheets: position and texture
// coordinate 0). Corner order (y grows upwards): 0 top left, 1 top right, 2 bottom right, 3 bottom
// left; the two triangles are 1, 0, 3 and 3, 2, 1.
//
// The quad owns neither its buffer nor its material: init queues the new
// buffer in the context, whose resource queue owns it from then on, and the
// material belongs to whoever draws with it. Writers change the buffer's CPU
// copy only; the caller queues the buffer for upload (mm_context::queue_update)
// once it has been loaded. Nothing here but draw makes a GL call. Main thread
// only.
#pragma once

#include <cstdint>

class mm_context;
class mm_material;
class mm_render_buffer;
struct mm_transform;
struct mm_vec3;

class mm_quad {
public:
    enum : uint32_t {
        VERTEX_MASK = 7,
        QUAD_VERTEX_COUNT = 4,
        QUAD_INDEX_COUNT = 6,
        LINE_VERTEX_COUNT = 8,
        LINE_INDEX_COUNT = 18,
    };

    // A new 4-vertex, 6-index buffer of format mask (which holds a position)
    // queued for loading, with its indices; the vertex values are left to
    // the setters.
    void init(mm_context* context, mm_material* material, uint32_t mask = VERTEX_MASK);

    // The two setters below also fill a 4-vertex buffer of another format
    // that holds the attribute they write.
    // Corner 0 = (x0, y1), 1 = (x1, y1), 2 = (x1, y0), 3 = (x0, y0), z 0.
    void set_positions(float x0, float x1, float y0, float y1);
    void set_uvs(float u_left, float u_right, float v_bottom, float v_top);
    // Into every vertex of the buffer (all eight of a line).
    void set_color(uint32_t colour);
    // The colour of the first vertex; 0 without a format-7 buffer.
    uint32_t color() const;
    // Binds the material and the buffer, hands transform to the material and
    // draws all of the buffer's indices.
    void draw(mm_context* context, const mm_transform& transform);

    // Thick line, on an 8-vertex, 18-index buffer the owner made: the indices
    // and the texture coordinates that put the image's left half on the start
    // cap, its middle column along the line and its right half on the end cap.
    void fill_line_indices();
    // A line 2 x half_width wide from p0 to p1, extended by half_width beyond
    // each end; coinciding ends run along +x.
    void set_line_positions(float half_width, const mm_vec3& p0, const mm_vec3& p1);

    mm_render_buffer* buffer = nullptr;
    mm_material* material = nullptr;
};

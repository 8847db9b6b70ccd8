// mm_box_mesh: an axis-aligned box of six quads in one render buffer, the
// light volumes of the renderers and omni lights.
//
// The buffer (format 1, position only; 24 vertices, 36 indices) is made by
// the box's owner and queued in the context, whose resource queue owns it;
// the owner queues it for upload after a change. All twelve triangles are
// wound alike: by the right-hand rule their normals point into the box. No GL
// calls. Main thread only.
#pragma once

#include <cstdint>

class mm_render_buffer;
struct mm_aabb;

class mm_box_mesh {
public:
    enum : uint32_t {
        VERTEX_MASK = 1,
        VERTEX_COUNT = 24,
        INDEX_COUNT = 36,
    };

    // For each face f: 4f, 4f+1, 4f+3, 4f+1, 4f+2, 4f+3.
    void fill_indices();
    // The 24 corner positions, four per face: z = min, z = max, x = min,
    // y = max, x = max, y = min.
    void set_bounds(const mm_aabb& box);

    mm_render_buffer* buffer = nullptr;
};

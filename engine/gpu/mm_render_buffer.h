// Vertex and index data of one vertex format, on the CPU and mirrored on the
// GPU: what every draw of the system draws from (triangles from 16-bit
// indices).
//
// The owner builds it with new, fills vertices and indices, and hands it to
// mm_context::queue_load; from then on the resource queue owns it. load makes
// the two GL buffers, update re-uploads both after the owner changed the CPU
// data (mm_context::queue_update), unload deletes them. The context binds
// vertex_buffer and index_buffer and points the current program at
// vertices.format() (mm_shader_program::set_attribute_pointers).
//
// Constructor and destructor make no GL call. Main thread only.
#pragma once

#include "engine/gpu/mm_gpu_buffer.h"
#include "engine/gpu/mm_index_array.h"
#include "engine/app/mm_resource.h"
#include "engine/gpu/mm_vertex_array.h"

#include <cstdint>

class mm_render_buffer : public mm_resource {
public:
    mm_render_buffer(uint32_t mask, uint32_t vertex_count, uint32_t index_count);

    // New, unfilled blocks for the format of mask: vertex_count vertices and
    // index_count indices (no block for a count of 0). mask is below
    // mm_vertex_format::MASK_LIMIT.
    void set_format(uint32_t mask, uint32_t vertex_count, uint32_t index_count);

    // "render buffer v:<vertex count> i:<index count>"
    mm_string describe() const override;
    void load(mm_file_system& file_system) override;
    void unload() override;
    void update() override;

    // Binds buffer 0 to both targets.
    void unbind() const;

    mm_vertex_array vertices;
    mm_index_array indices;
    mm_gpu_buffer vertex_buffer{vertices};
    mm_gpu_buffer index_buffer{indices};
};

/*
 * Binds one mesh in either direction and, when reading, trusts no size from the file until it is
 * checked. Each block's numbers are tested against the bytes left before memory is allocated for
 * it, and the indices are compared with the vertex count once both blocks are in.
 */
#include "engine/files/mm_mmm_mesh.h"

#include "engine/files/mm_binary.h"

static bool mm_mmm_vertex_block_is_sound(int32_t mask, int32_t stride, int32_t count, uint32_t bytes_left)
{
    // Must come first, because the next test builds a vertex format from the mask.
    if (mask < 0 || uint32_t(mask) >= mm_vertex_format::MASK_LIMIT)
        return false;
    if (stride <= 0 || uint32_t(stride) != mm_vertex_format(uint32_t(mask)).stride())
        return false;
    // The product needs 64 bits: 32 x 134217728 is 2^32, which would wrap to 0 and pass as
    // fitting.
    return count >= 0 && int64_t(stride) * count <= int64_t(bytes_left);
}

static bool mm_mmm_index_block_is_sound(int32_t index_size, int32_t count, uint32_t bytes_left)
{
    return index_size == int32_t(mm_index_array::INDEX_SIZE) && count >= 0 &&
           int64_t(index_size) * count <= int64_t(bytes_left);
}

void mm_mmm_mesh::parse(mm_binary& stream)
{
    bool reading = !stream.is_writing();

    int32_t mask = int32_t(vertices.format().mask());
    int32_t stride = int32_t(vertices.stride());
    int32_t vertex_count = int32_t(vertices.count());
    stream.parse_value(mask);
    stream.parse_value(stride);
    stream.parse_value(vertex_count);
    if (reading) {
        // Old contents go before the checks, so a refused record cannot leave the previous mesh
        // behind.
        vertices.free();
        indices.free();
        if (!mm_mmm_vertex_block_is_sound(mask, stride, vertex_count, stream.remaining())) {
            stream.fail();
            return;
        }
        vertices.allocate(uint32_t(mask), uint32_t(vertex_count));
    }
    stream.parse_buffer_fixed_size(vertices.data(), vertices.byte_size());

    int32_t index_size = int32_t(indices.index_size());
    int32_t index_count = int32_t(indices.count());
    stream.parse_value(index_size);
    stream.parse_value(index_count);
    if (reading) {
        if (!mm_mmm_index_block_is_sound(index_size, index_count, stream.remaining())) {
            // Only the vertices need releasing here, as the indices were freed above and not yet
            // allocated.
            vertices.free();
            stream.fail();
            return;
        }
        indices.allocate(uint32_t(index_count));
    }
    stream.parse_buffer_fixed_size(indices.data(), indices.byte_size());

    if (!reading)
        return;
    for (uint32_t i = 0; i < indices.count(); ++i) {
        if (indices.data()[i] >= vertices.count()) {
            stream.fail();
            break;
        }
    }
    // Catches a bad index as well as a failed block read, and empties both arrays together.
    if (stream.failed()) {
        vertices.free();
        indices.free();
    }
}

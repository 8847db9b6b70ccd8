// One GL buffer object mirroring a CPU-side array: the vertices
// (mm_vertex_array, array buffer) or the 16-bit indices (mm_index_array,
// element array buffer) of a render buffer.
//
// The buffer points at the array it mirrors and never owns it; its owner
// (mm_render_buffer) keeps both alive together. create, release and upload
// run on the main thread through the owner's load, unload and update; the
// constructor makes no GL call. size is the byte count last handed to GL.
#pragma once

#include <cstdint>

class mm_index_array;
class mm_vertex_array;

class mm_gpu_buffer {
public:
    enum kind_t : uint32_t {
        KIND_VERTICES = 1,
        KIND_INDICES = 2,
    };

    explicit mm_gpu_buffer(const mm_vertex_array& vertices);
    explicit mm_gpu_buffer(const mm_index_array& indices);
    mm_gpu_buffer(const mm_gpu_buffer&) = delete;
    mm_gpu_buffer& operator=(const mm_gpu_buffer&) = delete;

    // Makes the GL buffer and gives it the array's bytes (static draw).
    void create();
    // Deletes the GL buffer; buffer and size become 0.
    void release();
    // Gives GL the array's bytes again: in place when the byte count is
    // unchanged, else as a new store of the new size.
    void upload();

    uint32_t buffer = 0; // GL buffer name, 0 when none
    uint64_t size = 0;
    kind_t kind;
    uint32_t target; // GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER by kind

private:
    const void* mirrored_data() const;
    uint64_t mirrored_size() const;

    const mm_vertex_array* m_vertices = nullptr; // set for KIND_VERTICES
    const mm_index_array* m_indices = nullptr; // set for KIND_INDICES
};

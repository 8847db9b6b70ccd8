// One mesh of an .mmm file: a vertex block and the triangle indices into it.
//
// Record layout (little-endian, no padding):
//   int32 vertex mask, int32 stride, int32 vertex count, stride x count bytes,
//   int32 index size, int32 index count, index size x index count bytes.
//
// A read accepts the mesh only when the mask is one of the 128 vertex formats,
// the stride is positive and is that format's stride, the counts are 0 or
// more, each block fits in the bytes left (sizes in 64 bits), the index size
// is 2 and every index is below the vertex count. Otherwise the mesh is left
// empty and the stream failed (mm_format_mmm reports the file). Owned by
// mm_format_mmm's mesh list; one thread.
#pragma once

#include "engine/gpu/mm_index_array.h"
#include "engine/gpu/mm_vertex_array.h"

class mm_binary;

class mm_mmm_mesh {
public:
    void parse(mm_binary& stream);

    mm_vertex_array vertices;
    mm_index_array indices;
};

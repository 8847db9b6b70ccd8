// One placed part of an .mmm file: a mesh drawn with a material at a transform.
//
// Record layout (little-endian, no padding): int32 mesh index, int32 material
// index, the 48-byte transform (rotation rows, then position), bounds min and
// bounds max (three floats each), the NUL-terminated name, int32 flags. The
// flags choose the part's render group in the scene. mm_format_mmm drops nodes
// whose indices fall outside its lists, so kept nodes index them safely.
// Owned by mm_format_mmm's node list; one thread.
#pragma once

#include "engine/core/mm_string.h"
#include "engine/math/mm_transform.h"
#include "engine/math/mm_vec3.h"

#include <cstdint>

class mm_binary;

class mm_mmm_node {
public:
    void parse(mm_binary& stream);

    int32_t mesh_index = 0;
    int32_t material_index = 0;
    mm_transform transform;
    mm_vec3 bounds_min;
    mm_vec3 bounds_max;
    mm_string name;
    int32_t flags = 0;
};

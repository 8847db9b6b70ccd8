// mm_format_mmm: the contents of one .mmm mesh file (version 10): meshes,
// materials, nodes that place a mesh with a material, and the bounding box.
//
// File layout, little-endian, no padding: int32 version 10; uint16 mesh count
// and the mesh records (mm_mmm_mesh); uint16 material count and the material
// records (mm_mmm_material); uint16 node count and the node records
// (mm_mmm_node); bounds min and bounds max, three floats each. Counts above
// BINARY_CONTAINER_MAX_SIZE are refused.
//
// A file that is cut short, holds a broken mesh or an over-long list is
// refused as a whole with "mm_format_mmm : <file> is corrupt": every list
// empty, bounds zero. A node whose mesh or material index is outside the lists
// is dropped with a line of its own, so every kept node indexes both lists
// safely. The record owns everything in its lists; users may move vertex and
// index arrays out (mm_swap). Main thread.
#pragma once

#include "engine/files/mm_mmm_material.h"
#include "engine/files/mm_mmm_mesh.h"
#include "engine/files/mm_mmm_node.h"
#include "engine/core/mm_paged_array.h"
#include "engine/core/mm_string.h"
#include "engine/math/mm_vec3.h"

#include <cstdint>

class mm_binary;
class mm_file_system;

class mm_format_mmm {
public:
    static const int32_t VERSION = 10;

    // Reads path from the content root (archive, then "data/rom/"). False when
    // the file cannot be read or is refused (wrong version, corrupt); the lists
    // are then empty.
    bool load(mm_file_system& files, const mm_string& path);
    // Binds the whole file in either direction. A read returns false when it
    // refuses the file; file_name names it in the messages.
    bool parse(mm_binary& stream);
    // Empties the lists and zeroes the bounds; file_name stays.
    void clear();

    mm_owning_paged_array<mm_mmm_mesh> meshes;
    mm_owning_paged_array<mm_mmm_material> materials;
    mm_owning_paged_array<mm_mmm_node> nodes;
    mm_vec3 bounds_min;
    mm_vec3 bounds_max;
    mm_string file_name;

private:
    void drop_nodes_out_of_range();
};

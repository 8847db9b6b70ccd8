// Door leaf files for the door tests: an .mmm of one leaf quad (position,
// colour, texture coordinate: 1 wide along x from the hinge, 2 tall along
// y, bounds 0.1 deep), written with the engine's mesh writer, and the broken
// variants the corrupt-input table needs; 2 x 2 BMP textures written through
// the engine's BMP header records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using c_door_bytes = std::vector<unsigned char>;

enum class c_door_leaf_kind {
    whole, // one node, one material naming "doors/leaf.bmp" and no normal map
    no_node,
    no_material, // the node's material index then points nowhere and the node is dropped
    node_out_of_range, // the node names mesh 3 of 1
    empty_mesh, // the node's mesh has no vertices and no indices
};

c_door_bytes c_door_leaf_file(c_door_leaf_kind kind);
// A 24-bit 2 x 2 BMP of one colour (0xRRGGBB).
c_door_bytes c_door_bmp_file(uint32_t rgb);
// Writes the bytes as data/rom/<path> below the working folder, making the
// folders on the way.
void c_door_write_content(const std::string& path, const c_door_bytes& bytes);

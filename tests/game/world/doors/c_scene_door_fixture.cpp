/*
 * Builds small binary files in memory for the door tests and writes them below the content folder.
 * Meshes and BMP headers are filled in as engine records and serialised through one shared
 * template, while the BMP pixels are appended by hand. The leaf kind changes one part of an
 * otherwise whole file, so a test that fails on it points at that part. The builders only return
 * bytes, which lets a test damage them further before they are written.
 */
#include "tests/game/world/doors/c_scene_door_fixture.h"

#include "engine/files/mm_binary.h"
#include "engine/files/mm_bmp_file_header.h"
#include "engine/files/mm_bmp_info_header.h"
#include "engine/files/mm_format_mmm.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <cstring>

namespace {

// Twelve bytes of position, four of colour and eight of texture coordinate make the 24 that the
// assert checks. The corners are copied in raw, so the field order must match the vertex format.
struct leaf_vertex {
    float x, y, z;
    uint8_t rgba[4];
    float u, v;
};
static_assert(sizeof(leaf_vertex) == 24, "packed as the vertex format of mask 7");

mm_mmm_mesh* leaf_mesh(bool empty)
{
    mm_mmm_mesh* mesh = new mm_mmm_mesh;
    const uint32_t mask = mm_vertex_format::POSITION | mm_vertex_format::COLOR | mm_vertex_format::COORD0;
    // The empty variant still has the same format mask, so it differs from the whole mesh in its
    // counts alone.
    if (empty) {
        mesh->vertices.allocate(mask, 0);
        mesh->indices.allocate(0);
        return mesh;
    }
    const leaf_vertex corners[4] = {{0, 0, 0, {255, 255, 255, 255}, 0, 0},
                                    {1, 0, 0, {255, 255, 255, 255}, 1, 0},
                                    {1, 2, 0, {255, 255, 255, 255}, 1, 1},
                                    {0, 2, 0, {255, 255, 255, 255}, 0, 1}};
    mesh->vertices.allocate(mask, 4);
    memcpy(mesh->vertices.data(), corners, sizeof corners);
    // Two triangles share the diagonal from corner 0 to corner 2.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    mesh->indices.allocate(6);
    memcpy(mesh->indices.data(), indices, sizeof indices);
    return mesh;
}

template <typename T>
c_door_bytes write_record(T& record)
{
    mm_byte_buffer out;
    mm_binary_write(record, out);
    // Copies the bytes out, because the buffer ends with this function.
    return c_door_bytes(out.data(), out.data() + out.size());
}

} // namespace

c_door_bytes c_door_leaf_file(c_door_leaf_kind kind)
{
    mm_format_mmm file;
    file.meshes.add(leaf_mesh(kind == c_door_leaf_kind::empty_mesh));
    if (kind != c_door_leaf_kind::no_material) {
        mm_mmm_material* material = new mm_mmm_material;
        material->textures[0] = "doors/leaf.bmp";
        file.materials.add(material);
    }
    if (kind != c_door_leaf_kind::no_node) {
        mm_mmm_node* node = new mm_mmm_node;
        // The file holds one mesh, so 0 is the one valid index and 3 points past the end.
        node->mesh_index = kind == c_door_leaf_kind::node_out_of_range ? 3 : 0;
        node->name = "leaf";
        file.nodes.add(node);
    }
    file.bounds_min = {0.0f, 0.0f, -0.05f};
    file.bounds_max = {1.0f, 2.0f, 0.05f};
    return write_record(file);
}

c_door_bytes c_door_bmp_file(uint32_t rgb)
{
    const uint32_t row_bytes = 8; // two 3-byte pixels padded to 4
    mm_bmp_file_header file;
    file.type = 0x4d42;
    // The pixels start after the 14-byte file header and the 40-byte info header: 14 + 40 = 54.
    // With two rows of 8 bytes the file is 70 bytes long.
    file.pixel_offset = 54;
    file.file_size = 54 + 2 * row_bytes;
    mm_bmp_info_header info;
    info.header_size = 40;
    info.width = 2;
    info.height = 2;
    info.planes = 1;
    info.bits_per_pixel = 24;
    c_door_bytes bytes = write_record(file);
    c_door_bytes info_bytes = write_record(info);
    bytes.insert(bytes.end(), info_bytes.begin(), info_bytes.end());
    for (int row = 0; row < 2; ++row) {
        for (int pixel = 0; pixel < 2; ++pixel) {
            // BMP stores blue, green, red, so the low byte goes first: 0x112233 is written as 33
            // 22 11.
            bytes.push_back(uint8_t(rgb));
            bytes.push_back(uint8_t(rgb >> 8));
            bytes.push_back(uint8_t(rgb >> 16));
        }
        // Two zero bytes bring the row from 6 to 8, as BMP rows end on a multiple of 4.
        bytes.push_back(0);
        bytes.push_back(0);
    }
    return bytes;
}

void c_door_write_content(const std::string& path, const c_door_bytes& bytes)
{
    // The string is built from a range and not from a C string, so zero bytes inside the file do
    // not cut it short.
    mm_unit_context::write_content(path, std::string(bytes.begin(), bytes.end()));
}

// Mesh and texture files for the world tests, written with the engine's own
// writers: .mmm files through mm_binary_write of an mm_format_mmm, BMP files
// through the BMP header records.
//
// The mesh files hold unit cubes (position only, 8 vertices, 36 indices), one
// mesh per cube, with nodes that place a mesh with a material at given model
// bounds and flags. Tests run inside a temporary working folder
// (mm_unit_context) and write below its data/ roots.
#pragma once

#include "engine/files/mm_binary.h"
#include "engine/files/mm_bmp_file_header.h"
#include "engine/files/mm_bmp_info_header.h"
#include "engine/core/mm_byte_buffer.h"
#include "engine/files/mm_format_mmm.h"
#include "tests/engine/files/mm_temp_folder_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace mm_mesh_files {

using bytes_t = std::vector<unsigned char>;

// A cube from (0, 0, 0) to (1, 1, 1); with empty set, no vertices and no
// indices.
inline mm_mmm_mesh* cube_mesh(bool empty = false)
{
    mm_mmm_mesh* mesh = new mm_mmm_mesh;
    if (empty) {
        mesh->vertices.allocate(mm_vertex_format::POSITION, 0);
        mesh->indices.allocate(0);
        return mesh;
    }
    mesh->vertices.allocate(mm_vertex_format::POSITION, 8);
    float* xyz = reinterpret_cast<float*>(mesh->vertices.data());
    for (int corner = 0; corner < 8; ++corner) {
        xyz[corner * 3 + 0] = float(corner & 1);
        xyz[corner * 3 + 1] = float((corner >> 1) & 1);
        xyz[corner * 3 + 2] = float((corner >> 2) & 1);
    }
    const uint16_t faces[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    mesh->indices.allocate(36);
    memcpy(mesh->indices.data(), faces, sizeof faces);
    return mesh;
}

struct material {
    const char* diffuse;
    const char* normal;
    const char* unused;
    const char* alpha;
};

struct node {
    int32_t mesh;
    int32_t material;
    int32_t flags;
    mm_vec3 bounds_min;
    mm_vec3 bounds_max;
    mm_vec3 position; // of the node's transform; rotation identity
    const char* name;
};

// mesh_count cubes (those listed in empty_meshes left empty), the materials
// and the nodes, with the file bounds.
inline bytes_t mmm_bytes(int mesh_count, const std::vector<material>& materials, const std::vector<node>& nodes,
                         const mm_vec3& bounds_min = {-1, -1, -1}, const mm_vec3& bounds_max = {1, 1, 1},
                         const std::vector<int>& empty_meshes = {})
{
    mm_format_mmm mmm;
    for (int i = 0; i < mesh_count; ++i) {
        bool empty = false;
        for (int e : empty_meshes)
            empty = empty || e == i;
        mmm.meshes.add(cube_mesh(empty));
    }
    for (const material& m : materials) {
        mm_mmm_material* written = new mm_mmm_material;
        const char* names[4] = {m.diffuse, m.normal, m.unused, m.alpha};
        for (int i = 0; i < 4; ++i)
            written->textures[i].assign(names[i]);
        mmm.materials.add(written);
    }
    for (const node& n : nodes) {
        mm_mmm_node* written = new mm_mmm_node;
        written->mesh_index = n.mesh;
        written->material_index = n.material;
        written->flags = n.flags;
        written->bounds_min = n.bounds_min;
        written->bounds_max = n.bounds_max;
        written->transform.position = n.position;
        written->name.assign(n.name);
        mmm.nodes.add(written);
    }
    mmm.bounds_min = bounds_min;
    mmm.bounds_max = bounds_max;
    mm_byte_buffer out;
    EXPECT_TRUE(mm_binary_write(mmm, out));
    return bytes_t(out.data(), out.data() + out.size());
}

// Writes bytes to a path relative to the working folder, making its folders.
inline void write_file(const std::string& path, const bytes_t& bytes)
{
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
    mm_temp_folder::write(path, bytes.data(), bytes.size());
}

// A file below the content folder, read through root 1.
inline void write_content(const std::string& path, const bytes_t& bytes)
{
    write_file("data/rom/" + path, bytes);
}

// A 24-bit BMP of width x height pixels, each pixel's colour given as
// 0xRRGGBB by colour_at(x, y) with y counted from the bottom row.
template <typename COLOUR_AT>
bytes_t bmp_bytes(int32_t width, int32_t height, COLOUR_AT colour_at)
{
    struct bmp {
        mm_bmp_file_header file;
        mm_bmp_info_header info;
        bytes_t pixels;
        void parse(mm_binary& stream)
        {
            file.parse(stream);
            info.parse(stream);
            stream.parse_buffer_fixed_size(pixels.data(), pixels.size());
        }
    } image;
    const int32_t row_size = (width * 3 + 3) & ~3;
    image.pixels.assign(size_t(row_size) * size_t(height), 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t rgb = colour_at(x, y);
            unsigned char* p = image.pixels.data() + size_t(y) * size_t(row_size) + size_t(x) * 3;
            p[0] = uint8_t(rgb);
            p[1] = uint8_t(rgb >> 8);
            p[2] = uint8_t(rgb >> 16);
        }
    const uint32_t headers = 54;
    image.file.type = 0x4D42;
    image.file.file_size = headers + uint32_t(image.pixels.size());
    image.file.pixel_offset = headers;
    image.info.header_size = 40;
    image.info.width = width;
    image.info.height = height;
    image.info.planes = 1;
    image.info.bits_per_pixel = 24;
    mm_byte_buffer out;
    EXPECT_TRUE(mm_binary_write(image, out));
    return bytes_t(out.data(), out.data() + out.size());
}

// The two blank textures of the system folder, 2 x 2 each.
inline void write_blank_textures()
{
    write_file("data/system/blank.bmp", bmp_bytes(2, 2, [](int32_t, int32_t) { return 0xFFFFFFu; }));
    write_file("data/system/blank_normal.bmp", bmp_bytes(2, 2, [](int32_t, int32_t) { return 0x8080FFu; }));
}

} // namespace mm_mesh_files

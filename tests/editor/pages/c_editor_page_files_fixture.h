// Mesh files for the editor page tests, written with the engine's own
// writer (mm_format_mmm through mm_binary_write): a unit cube of 12
// triangles, and a 4 x 4 panel in the plane z = 0 of exactly 1000 triangles
// (250 quads, each face drawn in both windings, so it shows from either
// side). Each file holds one mesh, one material without textures (the
// scene's blank ones) and one node of render group 0 whose bounds are the
// mesh's own.
#pragma once

#include "engine/files/mm_binary.h"
#include "engine/files/mm_format_mmm.h"
#include "tests/game/world/c_scene_mesh_files_fixture.h"

#include <string>

namespace c_editor_page_files {

const int PANEL_TRIANGLES = 1000;
const int PANEL_COLUMNS = 25;
const int PANEL_ROWS = 10;
const float PANEL_HALF = 2.0f;

inline mm_mmm_mesh* panel_mesh()
{
    mm_mmm_mesh* mesh = new mm_mmm_mesh;
    const int columns = PANEL_COLUMNS + 1;
    const int vertex_count = columns * (PANEL_ROWS + 1);
    mesh->vertices.allocate(mm_vertex_format::POSITION, uint32_t(vertex_count));
    float* xyz = reinterpret_cast<float*>(mesh->vertices.data());
    for (int row = 0; row <= PANEL_ROWS; ++row)
        for (int column = 0; column < columns; ++column) {
            float* v = xyz + 3 * (row * columns + column);
            v[0] = -PANEL_HALF + 2.0f * PANEL_HALF * float(column) / float(PANEL_COLUMNS);
            v[1] = -PANEL_HALF + 2.0f * PANEL_HALF * float(row) / float(PANEL_ROWS);
            v[2] = 0.0f;
        }
    mesh->indices.allocate(uint32_t(PANEL_TRIANGLES * 3));
    uint16_t* out = reinterpret_cast<uint16_t*>(mesh->indices.data());
    for (int row = 0; row < PANEL_ROWS; ++row)
        for (int column = 0; column < PANEL_COLUMNS; ++column) {
            const uint16_t a = uint16_t(row * columns + column);
            const uint16_t b = uint16_t(a + 1);
            const uint16_t c = uint16_t(a + columns);
            const uint16_t d = uint16_t(c + 1);
            const uint16_t quad[12] = {a, b, c, b, d, c, a, c, b, b, c, d};
            for (uint16_t index : quad)
                *out++ = index;
        }
    return mesh;
}

// One mesh, one untextured material, one group-0 node over the bounds.
inline mm_mesh_files::bytes_t one_node_file(mm_mmm_mesh* mesh, const mm_vec3& bounds_min, const mm_vec3& bounds_max)
{
    mm_format_mmm mmm;
    mmm.meshes.add(mesh);
    mm_mmm_material* material = new mm_mmm_material;
    mmm.materials.add(material);
    mm_mmm_node* node = new mm_mmm_node;
    node->mesh_index = 0;
    node->material_index = 0;
    node->flags = 0;
    node->bounds_min = bounds_min;
    node->bounds_max = bounds_max;
    node->name.assign("piece");
    mmm.nodes.add(node);
    mmm.bounds_min = bounds_min;
    mmm.bounds_max = bounds_max;
    mm_byte_buffer out;
    EXPECT_TRUE(mm_binary_write(mmm, out));
    return mm_mesh_files::bytes_t(out.data(), out.data() + out.size());
}

// "cube.mmm" and "panel.mmm" under the content folder, and the blank
// textures of the system folder.
inline void write_meshes()
{
    mm_mesh_files::write_content("cube.mmm", one_node_file(mm_mesh_files::cube_mesh(), {0, 0, 0}, {1, 1, 1}));
    mm_mesh_files::write_content(
        "panel.mmm", one_node_file(panel_mesh(), {-PANEL_HALF, -PANEL_HALF, 0}, {PANEL_HALF, PANEL_HALF, 0}));
    mm_mesh_files::write_blank_textures();
}

} // namespace c_editor_page_files

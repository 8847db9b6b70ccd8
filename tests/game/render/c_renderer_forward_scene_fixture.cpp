/*
 * Writes small binary mesh files whose vertices carry a full tangent frame, so that the forward
 * path has lit geometry to draw. A box passes through three steps: its vertex and index arrays are
 * filled, they are wrapped with one material and one node, and the serialized bytes are stored
 * under a content path. The scene writer lets the lit scene fixture write its kit first and then
 * replaces four of those meshes. The files are the result, so they must be written before a scene
 * is built from them.
 */
#include "tests/game/render/c_renderer_forward_scene_fixture.h"

#include "tests/game/render/c_renderer_lit_scene_fixture.h"
#include "tests/game/world/c_scene_mesh_files_fixture.h"
#include "engine/files/mm_format_mmm.h"
#include "engine/files/mm_mmm_material.h"
#include "engine/files/mm_mmm_mesh.h"
#include "engine/files/mm_mmm_node.h"

#include <cstring>

namespace {

// A box from lo to hi with one quad per face, each with its own tangent frame
// (tangent x bitangent = the outward normal) and the whole texture. The
// cameras' screen x runs along forward x up, so a face the view sees from
// outside is wound clockwise about its outward normal.
mm_mmm_mesh* lit_cube(const mm_vec3& lo, const mm_vec3& hi)
{
    const uint32_t mask = mm_vertex_format::POSITION | mm_vertex_format::COORD0 | mm_vertex_format::NORMAL |
                          mm_vertex_format::TANGENT | mm_vertex_format::BITANGENT;
    mm_mmm_mesh* mesh = new mm_mmm_mesh;
    // Four vertices a face, not eight a box: the three faces that meet at a corner need different
    // normals and coordinates there.
    mesh->vertices.allocate(mask, 24);
    mesh->indices.allocate(36);
    const mm_vertex_format& format = mesh->vertices.format();
    const float low[3] = {lo.x, lo.y, lo.z};
    const float size[3] = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
    uint8_t* bytes = static_cast<uint8_t*>(mesh->vertices.data());
    uint16_t* indices = mesh->indices.data();
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    uint32_t face = 0;
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = 1; sign >= -1; sign -= 2) {
            float n[3] = {0, 0, 0}, t[3] = {0, 0, 0}, b[3] = {0, 0, 0};
            n[axis] = float(sign);
            // Swapping the two axes on the negative side keeps tangent x bitangent outward: +x
            // takes y and z (y x z = +x), -x takes z and y (z x y = -x).
            t[sign > 0 ? (axis + 1) % 3 : (axis + 2) % 3] = 1.0f;
            b[sign > 0 ? (axis + 2) % 3 : (axis + 1) % 3] = 1.0f;
            for (int c = 0; c < 4; ++c) {
                uint8_t* vertex = bytes + (face * 4 + uint32_t(c)) * format.stride();
                float position[3];
                for (int i = 0; i < 3; ++i)
                    position[i] = low[i] + (0.5f + n[i] * 0.5f + t[i] * corners[c][0] + b[i] * corners[c][1]) * size[i];
                const float uv[2] = {corners[c][0] + 0.5f, corners[c][1] + 0.5f};
                // The offset arguments are the bit places of the mask: bits 0, 2, 4, 5 and 6 make
                // 1 + 4 + 16 + 32 + 64 = 117.
                memcpy(vertex + format.offset(0), position, sizeof position);
                memcpy(vertex + format.offset(2), uv, sizeof uv);
                memcpy(vertex + format.offset(4), n, sizeof n);
                memcpy(vertex + format.offset(5), t, sizeof t);
                memcpy(vertex + format.offset(6), b, sizeof b);
            }
            // The corners run counter-clockwise about the normal, so each triangle takes them in
            // reverse: face 1 gives 4 6 5 and 4 7 6.
            const uint16_t first = uint16_t(face * 4);
            const uint16_t quad[6] = {first, uint16_t(first + 2), uint16_t(first + 1),
                                      first, uint16_t(first + 3), uint16_t(first + 2)};
            memcpy(indices + face * 6, quad, sizeof quad);
            ++face;
        }
    }
    return mesh;
}

} // namespace

void c_renderer_write_forward_box(const char* path, const char* diffuse, const char* normal, const char* alpha,
                                  const mm_vec3& lo, const mm_vec3& hi)
{
    mm_format_mmm mmm;
    mmm.meshes.add(lit_cube(lo, hi));
    mm_mmm_material* material = new mm_mmm_material;
    const char* names[4] = {diffuse, normal, "", alpha};
    for (int i = 0; i < 4; ++i)
        material->textures[i].assign(names[i]);
    mmm.materials.add(material);
    mm_mmm_node* node = new mm_mmm_node;
    // Both indices name the single mesh and material added above.
    node->mesh_index = 0;
    node->material_index = 0;
    node->flags = 0;
    node->bounds_min = lo;
    node->bounds_max = hi;
    node->name.assign(path);
    mmm.nodes.add(node);
    mmm.bounds_min = node->bounds_min;
    mmm.bounds_max = node->bounds_max;
    mm_byte_buffer out;
    EXPECT_TRUE(mm_binary_write(mmm, out));
    mm_mesh_files::write_content(path, mm_mesh_files::bytes_t(out.data(), out.data() + out.size()));
}

void c_renderer_write_forward_lit_scene_files()
{
    // Must come first: the boxes below reuse its paths, and the later write has to win.
    c_renderer_write_lit_scene_files();
    const char* d = "kit/stone_d.bmp";
    const char* n = "kit/stone_n.bmp";
    c_renderer_write_forward_box("kit/floor.mmm", d, n, "", {-50.0f, -1.0f, 0.0f}, {50.0f, 0.0f, 10.0f});
    c_renderer_write_forward_box("kit/box.mmm", d, n, "", {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    c_renderer_write_forward_box("kit/wall.mmm", d, n, "kit/grille_a.bmp", {0.0f, 0.0f, 0.0f}, {2.0f, 3.0f, 0.2f});
    c_renderer_write_forward_box("kit/door.mmm", d, n, "", {0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 0.1f});
}

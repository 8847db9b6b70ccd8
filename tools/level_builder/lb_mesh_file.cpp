/*
 * Collects quads into the vertex and index arrays of named parts, then turns those arrays into one
 * mesh file. begin_part opens a part and add_quad appends to the newest one; add_box is six
 * add_quad calls, so normals, winding and bounds are worked out in one place. write is const and
 * copies the parts into an mm_format_mmm, so one object can be written several times under other
 * paths and materials, as the lift's cabin is.
 */
#include "tools/level_builder/lb_mesh_file.h"

#include "engine/files/mm_binary.h"
#include "engine/core/mm_byte_buffer.h"
#include "engine/files/mm_file_system.h"
#include "engine/files/mm_format_mmm.h"
#include "engine/gpu/mm_vertex_format.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const uint32_t LIT_FORMAT = mm_vertex_format::POSITION | mm_vertex_format::COORD0 | mm_vertex_format::NORMAL |
                            mm_vertex_format::TANGENT | mm_vertex_format::BITANGENT;
// Three floats of position, two of texture coordinate and three each of normal, tangent and
// bitangent: 3 + 2 + 9. It changes together with LIT_FORMAT and the array in add_quad, since
// write() copies the floats raw into a buffer allocated by that format.
const uint32_t FLOATS_PER_VERTEX = 14;

mm_vec3 unit(const mm_vec3& v)
{
    mm_vec3 out = v;
    out.normalize();
    return out;
}

mm_vec3 cross(const mm_vec3& a, const mm_vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

} // namespace

void lb_mesh_file::begin_part(const char* name, uint32_t material, int32_t flags)
{
    part p;
    // Only the pointer is kept until write() reads it, so the name must outlive this object; a
    // string literal does.
    p.name = name;
    p.material = material;
    p.flags = flags;
    m_parts.push_back(p);
}

void lb_mesh_file::add_quad(const mm_vec3& corner, const mm_vec3& u, const mm_vec3& v, float texture_size)
{
    assert(!m_parts.empty() && "lb_mesh_file: begin_part before adding geometry");
    part& p = m_parts.back();
    // Indices are 16 bits wide, so 65535 is the last vertex they can reach: 16384 quads, or 2730
    // boxes at 24 vertices each. Larger geometry has to be split with another begin_part.
    assert(p.vertices.size() / FLOATS_PER_VERTEX + 4 <= 65536 && "lb_mesh_file: a part holds at most 65536 vertices");
    // Counted within the part, not the file: each part becomes a mesh with its own index buffer.
    const uint16_t base = uint16_t(p.vertices.size() / FLOATS_PER_VERTEX);
    // u and v must have length and differ in direction, or there is no normal to take.
    const mm_vec3 normal = unit(cross(u, v));
    const mm_vec3 tangent = unit(u);
    const mm_vec3 bitangent = unit(v);
    // An edge of 3 with a texture_size of 2 runs from 0 to 1.5. texture_size must not be zero.
    const float u_length = sqrtf(mm_vec3_dot(u, u)) / texture_size;
    const float v_length = sqrtf(mm_vec3_dot(v, v)) / texture_size;
    const struct {
        mm_vec3 position;
        float s, t;
    } corners[4] = {
        {corner, 0.0f, 0.0f},
        {corner + u, u_length, 0.0f},
        {corner + u + v, u_length, v_length},
        {corner + v, 0.0f, v_length},
    };
    for (const auto& c : corners) {
        const float vertex[FLOATS_PER_VERTEX] = {c.position.x, c.position.y, c.position.z, c.s, c.t,
                                                 normal.x, normal.y, normal.z, tangent.x, tangent.y,
                                                 tangent.z, bitangent.x, bitangent.y, bitangent.z};
        p.vertices.insert(p.vertices.end(), vertex, vertex + FLOATS_PER_VERTEX);
        // True just after the part's first vertex: it seeds both bounds, so that whatever they
        // held before cannot stretch them.
        if (p.vertices.size() == FLOATS_PER_VERTEX) {
            p.min = c.position;
            p.max = c.position;
        }
        p.min = {fminf(p.min.x, c.position.x), fminf(p.min.y, c.position.y), fminf(p.min.z, c.position.z)};
        p.max = {fmaxf(p.max.x, c.position.x), fmaxf(p.max.y, c.position.y), fmaxf(p.max.z, c.position.z)};
    }
    // The cameras' projections mirror x, so a face turned toward the eye
    // reaches the rasteriser wound the other way: the triangles run against
    // the corner order for the side that u x v points to to be drawn.
    const uint16_t faces[6] = {0, 2, 1, 0, 3, 2};
    // The second quad of a part has base 4 and gets 4, 6, 5 and 4, 7, 6.
    for (uint16_t i : faces)
        p.indices.push_back(uint16_t(base + i));
}

void lb_mesh_file::add_box(const mm_vec3& min, const mm_vec3& max, float texture_size, bool inside)
{
    const mm_vec3 d = max - min;
    // max must exceed min on each axis; a negative extent would reverse some of the cross products
    // the face table relies on.
    const mm_vec3 x = {d.x, 0.0f, 0.0f}, y = {0.0f, d.y, 0.0f}, z = {0.0f, 0.0f, d.z};
    // Each face as corner, u, v with u x v pointing out of the box.
    const struct {
        mm_vec3 corner, u, v;
    } faces[6] = {
        {min, y, x},                   // z = min.z, facing -z
        {min + z, x, y},               // z = max.z, facing +z
        {min, z, y},                   // x = min.x, facing -x
        {min + x, y, z},               // x = max.x, facing +x
        {min, x, z},                   // y = min.y, facing -y
        {min + y, z, x},               // y = max.y, facing +y
    };
    for (const auto& f : faces) {
        // Swapping the edges negates u x v, which turns the normal and the drawn side together;
        // the texture's two axes trade places as well.
        if (inside)
            add_quad(f.corner, f.v, f.u, texture_size);
        else
            add_quad(f.corner, f.u, f.v, texture_size);
    }
}

bool lb_mesh_file::write(mm_file_system& files, const mm_string& path, const std::vector<lb_material>& materials) const
{
    mm_format_mmm file;
    for (const lb_material& m : materials) {
        mm_mmm_material* material = new mm_mmm_material;
        material->textures[0].assign(m.diffuse);
        material->textures[1].assign(m.normal);
        if (m.alpha)
            material->textures[3].assign(m.alpha);
        file.materials.add(material);
    }
    for (uint32_t i = 0; i < m_parts.size(); ++i) {
        const part& p = m_parts[i];
        assert(p.material < materials.size() && "lb_mesh_file: a part names a material the file lacks");
        const uint32_t vertex_count = uint32_t(p.vertices.size() / FLOATS_PER_VERTEX);
        mm_mmm_mesh* mesh = new mm_mmm_mesh;
        mesh->vertices.allocate(LIT_FORMAT, vertex_count);
        memcpy(mesh->vertices.data(), p.vertices.data(), p.vertices.size() * sizeof(float));
        mesh->indices.allocate(uint32_t(p.indices.size()));
        memcpy(mesh->indices.data(), p.indices.data(), p.indices.size() * sizeof(uint16_t));
        file.meshes.add(mesh);

        mm_mmm_node* node = new mm_mmm_node;
        // Part i adds exactly one mesh, in this same pass, so its index among the meshes is i.
        // Skipping a part here would break that match.
        node->mesh_index = int32_t(i);
        node->material_index = int32_t(p.material);
        node->bounds_min = p.min;
        node->bounds_max = p.max;
        node->name.assign(p.name);
        node->flags = p.flags;
        file.nodes.add(node);

        // The first part replaces the file's bounds instead of being merged with their initial
        // values, which might otherwise enlarge them.
        file.bounds_min = i ? mm_vec3{fminf(file.bounds_min.x, p.min.x), fminf(file.bounds_min.y, p.min.y),
                                      fminf(file.bounds_min.z, p.min.z)}
                            : p.min;
        file.bounds_max = i ? mm_vec3{fmaxf(file.bounds_max.x, p.max.x), fmaxf(file.bounds_max.y, p.max.y),
                                      fmaxf(file.bounds_max.z, p.max.z)}
                            : p.max;
    }
    mm_byte_buffer bytes;
    files.create_directories(mm_file_system::ROOT_CONTENT_FOLDER, path);
    // A failed serialisation skips the file write, and both failures end in the same message.
    if (!mm_binary_write(file, bytes) || !files.write(mm_file_system::ROOT_CONTENT_FOLDER, path, bytes)) {
        printf("mm_level_builder: cannot write %s\n", path.data());
        return false;
    }
    return true;
}

// lb_mesh_file: an .mmm mesh file assembled from boxes and quads, each part
// a mesh of its own placed by a node with a material and the node flags that
// choose its render group; written through mm_binary_write of an
// mm_format_mmm.
//
// Vertices are in the scene's lit format (position, texture coordinate 0,
// normal, tangent, bitangent); nodes have the identity transform and the
// bounds of their mesh; the file's bounds enclose every part. Texture
// coordinates run one unit per texture_size of world. Main thread.
#pragma once

#include "engine/core/mm_string.h"
#include "engine/math/mm_vec3.h"

#include <cstdint>
#include <vector>

class mm_file_system;

// The node flags of the render groups (c_scene_mesh).
enum : int32_t {
    LB_GROUP_LIT = 0x00,
    LB_GROUP_CUT = 0x01,
    LB_GROUP_SHADOW_ONLY = 0x02,
    LB_GROUP_SHROUD = 0x04,
    LB_GROUP_ADDITIVE = 0x08,
    LB_GROUP_RAIN = 0x10,
    LB_GROUP_WATER_SURFACE = 0x20,
    LB_GROUP_WATER_VOLUME = 0x40,
    LB_GROUP_PUDDLE = 0x80,
};

struct lb_material {
    const char* diffuse;
    const char* normal;
    const char* alpha; // null: none
};

class lb_mesh_file {
public:
    // Starts a new part; the boxes and quads added next belong to it.
    void begin_part(const char* name, uint32_t material, int32_t flags);
    // A box from min to max with its six faces turned outwards (inwards with
    // inside set, for rooms seen from within).
    void add_box(const mm_vec3& min, const mm_vec3& max, float texture_size, bool inside = false);
    // The quad corner, corner + u, corner + u + v, corner + v, facing u x v.
    void add_quad(const mm_vec3& corner, const mm_vec3& u, const mm_vec3& v, float texture_size);

    // Writes the file below the content folder; false, with a printed line,
    // when it cannot.
    bool write(mm_file_system& files, const mm_string& path, const std::vector<lb_material>& materials) const;

private:
    struct part {
        const char* name;
        uint32_t material;
        int32_t flags;
        std::vector<float> vertices; // 14 floats each
        std::vector<uint16_t> indices;
        mm_vec3 min;
        mm_vec3 max;
    };
    std::vector<part> m_parts;
};

// The layout of one vertex: a 7-bit mask of attributes packed in bit order.
//
//   bit  value  attribute                                   bytes
//   0    1      position, three floats                      12
//   1    2      colour, four bytes RGBA8 (red first)         4
//   2    4      texture coordinate 0, two floats             8
//   3    8      texture coordinate 1, two floats             8
//   4    16     normal, three floats                        12
//   5    32     tangent, three floats                       12
//   6    64     bitangent, three floats                     12
//
// The stride is the sum of the present attributes' sizes; the offset of
// attribute i is the sum over the present attributes below bit i, so an absent
// attribute has the offset the next present one would have. Every one of the
// 128 masks is a valid format; the default is mask 0 (stride 0). The same
// layout is used by the mesh files, the vertex arrays and the shader attribute
// pointers. A plain record copied by value; any thread may use its own copies.
#pragma once

#include <cstdint>

class mm_vertex_format {
public:
    enum : uint32_t {
        POSITION = 0x01,
        COLOR = 0x02,
        COORD0 = 0x04,
        COORD1 = 0x08,
        NORMAL = 0x10,
        TANGENT = 0x20,
        BITANGENT = 0x40,
        ATTRIBUTE_COUNT = 7,
        MASK_LIMIT = 1u << ATTRIBUTE_COUNT, // masks are below this
    };

    mm_vertex_format() { set(0); }
    explicit mm_vertex_format(uint32_t mask) { set(mask); }

    // mask must be below MASK_LIMIT; readers of files check that first.
    void set(uint32_t mask);

    uint32_t mask() const { return m_mask; }
    uint32_t stride() const { return m_stride; }
    // Byte offset of attribute i (0 position .. 6 bitangent) within a vertex.
    uint32_t offset(uint32_t attribute) const;
    // The offset of the attribute whose lower bits are lower_mask (0, 1, 3, 7,
    // 15, 31 or 63): attribute_offset(COLOR - 1) is the colour's offset.
    uint32_t attribute_offset(uint32_t lower_mask) const;

    // Bytes of attribute i (0 .. 6) when present.
    static uint32_t attribute_size(uint32_t attribute);

private:
    uint32_t m_mask;
    uint32_t m_stride;
    uint32_t m_offset[ATTRIBUTE_COUNT];
};

// mm_model_graphic: one textured quad of a cut-out model, read from a
// "graphic" item of the model file.
//
// The buffer is format 117 (position, texture coordinate 0, normal, tangent,
// bitangent), 4 vertices with the indices 1, 0, 3, 3, 2, 1; it is queued for
// loading in the context at construction and belongs to the resource queue.
// Every vertex faces -z: normal (0, 0, -1), bitangent (0, -1, 0), tangent
// (1, 0, 0), or (-1, 0, 0) when g_force_forward_render is set while the
// graphic is built. The file's corner k becomes vertex 3 - k, and texture
// coordinates are stored with y turned to 1 - y.
//
// material is linked by mm_model after reading (null when material_index is
// out of range). Owned by its mm_model. No GL calls. Main thread only.
#pragma once

#include "engine/core/mm_string.h"
#include "engine/files/mm_xml_archive.h"

#include <cstdint>

class mm_context;
class mm_model_material;
class mm_render_buffer;

class mm_model_graphic {
public:
    enum : uint32_t {
        VERTEX_MASK = 117,
        VERTEX_COUNT = 4,
        INDEX_COUNT = 6,
    };

    mm_model_graphic(mm_context* context, mm_xml_archive& archive, mm_xml_archive::node* element);
    mm_model_graphic(const mm_model_graphic&) = delete;
    mm_model_graphic& operator=(const mm_model_graphic&) = delete;

    uint16_t material_index = 0;
    mm_model_material* material = nullptr;
    mm_render_buffer* buffer = nullptr;
    mm_string name;
};

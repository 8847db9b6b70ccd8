// mm_model_node: one node of a cut-out model's tree, read from a "node" item
// of the model file: its frame relative to its parent, the graphic it shows
// and the indices of its parent and children.
//
// The frame's z is stored negated. A missing "parent_index" reads 0. The
// pointers (graphic, parent, children) are linked by mm_model after reading;
// indices out of range leave them null (children skipped). Owned by its
// mm_model; the pointers do not own. Main thread only.
#pragma once

#include "engine/core/mm_paged_array.h"
#include "engine/core/mm_string.h"
#include "engine/math/mm_transform_angle.h"
#include "engine/files/mm_xml_archive.h"

#include <cstdint>

class mm_model_graphic;

class mm_model_node {
public:
    mm_model_node(mm_xml_archive& archive, mm_xml_archive::node* element);
    mm_model_node(const mm_model_node&) = delete;
    mm_model_node& operator=(const mm_model_node&) = delete;

    mm_transform_angle transform;
    uint16_t graphic_index = 0;
    int16_t parent_index = 0;
    mm_paged_array<uint16_t> child_indices;
    mm_string name;
    mm_model_graphic* graphic = nullptr;
    mm_model_node* parent = nullptr;
    mm_paged_array<mm_model_node*> children;
};

// mm_model_pose: a named pose of a cut-out model, read from a "pose" item of
// the model file: a frame for some of the model's nodes. Animations start
// from their pose (mm_anim), and model instances apply poses to their node
// states.
//
// Entry transforms are stored as read; apply negates their z. Entry nodes are
// linked by mm_model (null when node_index is out of range). Owned by its
// mm_model. Main thread only.
#pragma once

#include "engine/core/mm_paged_array.h"
#include "engine/core/mm_string.h"
#include "engine/math/mm_transform_angle.h"
#include "engine/files/mm_xml_archive.h"

#include <cstdint>

class mm_model_node;
class mm_model_node_instance;

struct mm_model_pose_entry {
    uint16_t node_index = 0;
    mm_model_node* node = nullptr;
    mm_transform_angle transform;
};

class mm_model_pose {
public:
    mm_model_pose(mm_xml_archive& archive, mm_xml_archive::node* element);
    mm_model_pose(const mm_model_pose&) = delete;
    mm_model_pose& operator=(const mm_model_pose&) = delete;

    // Each entry in order: the node state at node_index takes the entry's
    // position (z negated) and angle; an index past the states prints a line
    // and is skipped.
    void apply(mm_paged_array<mm_model_node_instance*>& node_states) const;
    // The transform of the first entry linked to node, else the identity.
    mm_transform_angle find_transform(const mm_model_node* node) const;

    mm_owning_paged_array<mm_model_pose_entry> entries;
    mm_string name;
};

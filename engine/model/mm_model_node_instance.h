// mm_model_node_instance: the state of one model node in one placement of
// the model (mm_model_instance): its frame relative to the parent, the
// graphic it shows now, and its world frame as of the last build_draw_list.
//
// Poses and animations write position, angle and graphic; build_draw_list
// writes world. parent and children point at the instance's other node
// states and own nothing. Owned by its mm_model_instance. Main thread only.
#pragma once

#include "engine/core/mm_paged_array.h"
#include "engine/math/mm_transform.h"
#include "engine/math/mm_vec3.h"

#include <cstdint>

class mm_model_graphic;
class mm_model_node;

class mm_model_node_instance {
public:
    mm_model_node_instance() = default;
    mm_model_node_instance(const mm_model_node_instance&) = delete;
    mm_model_node_instance& operator=(const mm_model_node_instance&) = delete;

    mm_model_node* node = nullptr;
    mm_vec3 position;
    float angle = 0.0f; // radians about z
    mm_transform world;
    mm_model_graphic* graphic = nullptr;
    mm_model_node_instance* parent = nullptr;
    mm_paged_array<mm_model_node_instance*> children;
    // The mm_model_instance build that last placed this state.
    uint32_t build_mark = 0;
};

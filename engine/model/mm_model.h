// mm_model: a cut-out figure (a character view or an animated prop) loaded
// from an XML model file: its materials, graphics, a tree of nodes, named
// poses and named animations.
//
// The model file has five top-level lists, read in this order: "materials",
// "graphics", "nodes", "poses" and "graphs" (the animations, mm_anim_graph.h).
// After reading, indices are linked to pointers (out of range: null, or
// skipped for child lists), then every position is scaled. root is the first
// node. A missing or unreadable file gives an empty model whose instances
// draw nothing.
//
// The model owns its records; render buffers and textures belong to the
// context's queues. Instances (mm_model_instance) point into the model, which
// must outlive them. Main thread only.
#pragma once

#include "engine/model/mm_anim_graph.h"
#include "engine/model/mm_model_graphic.h"
#include "engine/model/mm_model_material.h"
#include "engine/model/mm_model_node.h"
#include "engine/model/mm_model_pose.h"
#include "engine/core/mm_paged_array.h"
#include "engine/core/mm_string.h"
#include "engine/math/mm_vec3.h"

class mm_context;

class mm_model {
public:
    mm_model() = default;
    mm_model(const mm_model&) = delete;
    mm_model& operator=(const mm_model&) = delete;

    // Reads file_name from the content root in place of what the model held.
    // scale multiplies every position (not angles or texture coordinates);
    // offset and flip are kept for the owner.
    void load(mm_context* context, const mm_string& file_name, float scale, const mm_vec3& offset, bool flip);

    // The first graphic named name (bytewise), or null.
    mm_model_graphic* find_graphic(const mm_string& name) const;
    // The first animation named name; null with a printed line when none is.
    mm_anim* find_anim(const mm_string& name) const;

    mm_owning_paged_array<mm_model_material> materials;
    mm_owning_paged_array<mm_model_graphic> graphics;
    mm_owning_paged_array<mm_model_node> nodes;
    mm_owning_paged_array<mm_model_pose> poses;
    mm_owning_paged_array<mm_anim> anims;
    mm_model_node* root = nullptr;
    mm_vec3 offset;
    bool flip = false;

private:
    void link(const mm_string& file_name);
    void scale_positions(float scale);
};

// mm_model_instance: one placement of a model (a character view, an
// animated prop) with a state per model node, posed and animated by its
// owner each frame and flattened into a draw list sorted by depth.
//
// Each frame the owner applies a pose and an animation frame
// (set_anim_frame, or mm_anim::apply_additive on top), builds the draw list
// and hands it to the renderer's passes, which bind their material before
// calling a draw_list_ operation. The list's entries point at the instance's
// node states and stay valid until the next init.
//
// The instance owns its node states; the model must outlive it. The node
// tree is walked iteratively and each state is reached at most once, so a
// model file whose child lists loop cannot make it run away. Only the
// draw_list_ operations make GL calls. Main thread only.
#pragma once

#include "engine/model/mm_model_node_instance.h"
#include "engine/core/mm_paged_array.h"
#include "engine/core/mm_sorted_array.h"
#include "engine/core/mm_string.h"

#include <cstdint>

class mm_anim;
class mm_context;
class mm_model;

// Node states keyed by world z, ascending; equal keys keep tree order.
typedef mm_sorted_array<float, mm_model_node_instance*> mm_model_draw_list;

class mm_model_instance {
public:
    mm_model_instance() = default;
    mm_model_instance(const mm_model_instance&) = delete;
    mm_model_instance& operator=(const mm_model_instance&) = delete;

    // A fresh node state per model node, in model order, linked like the
    // model's nodes (indices out of range give no parent or child).
    void init(mm_model* model);
    // The animation's pose (when it has one), then the animation at frame;
    // nothing for a null animation.
    void set_anim_frame(const mm_anim* anim, uint16_t frame);
    // The first node state whose node is named name, or null.
    mm_model_node_instance* find_node(const mm_string& name) const;

    // Empties list and refills it with every node state reachable from the
    // root, depth first, placed at the model's offset + (x, y, z) and
    // mirrored in x when flip is set. Without a root the list is left as it
    // was.
    void build_draw_list(mm_context* context, bool flip, float x, float y, float z, mm_model_draw_list& list);

    // Draw the list in order, skipping states without a graphic or material:
    // colour map on unit 0 and alpha map on unit 1; alpha map on unit 0;
    // normal map on unit 0 and alpha map on unit 1.
    void draw_list_color(mm_context* context, const mm_model_draw_list& list) const;
    void draw_list_alpha(mm_context* context, const mm_model_draw_list& list) const;
    void draw_list_normal(mm_context* context, const mm_model_draw_list& list) const;

    mm_model* model = nullptr;
    mm_owning_paged_array<mm_model_node_instance> node_states;
    mm_model_node_instance* root = nullptr;

private:
    // Raised by every build_draw_list; a state whose mark equals it has been
    // placed in this build.
    uint32_t m_build_mark = 0;
};

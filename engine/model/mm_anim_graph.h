// mm_anim_graph: the animations of cut-out models, the chief header of the
// animation records.
//
// An animation (mm_anim, one "graph" item of the model file's "graphs" list)
// moves some nodes along keyed tracks of position and angle (mm_anim_graph,
// one per node) and switches the graphic that some nodes show
// (mm_anim_graphic_track), on top of a base pose of the model. Frames are
// unsigned 16-bit values that wrap: past the last key a track slides back
// towards its first key over the rest of the 65536 frames.
//
// Tracks hold their keys sorted by frame (equal frames keep file order). The
// node, graphic and pose pointers are linked by mm_model after reading;
// indices out of range leave them null and such tracks and keys change
// nothing (a graphic key out of range shows nothing while it is current).
// Everything here is owned by the mm_model that read it. Main thread only.
#pragma once

#include "engine/core/mm_paged_array.h"
#include "engine/core/mm_sorted_array.h"
#include "engine/core/mm_string.h"
#include "engine/math/mm_transform_angle.h"
#include "engine/files/mm_xml_archive.h"

#include <cstdint>

class mm_model_graphic;
class mm_model_node;
class mm_model_node_instance;
class mm_model_pose;

// One transform track: the keyed frames of one node.
class mm_anim_graph {
public:
    mm_anim_graph(mm_xml_archive& archive, mm_xml_archive::node* element);
    mm_anim_graph(const mm_anim_graph&) = delete;
    mm_anim_graph& operator=(const mm_anim_graph&) = delete;

    // The position and angle at frame, interpolated between the keys around
    // it (wrapping past either end). False, with nothing written, when the
    // track has no keys.
    bool get_delta(uint16_t frame, mm_vec3* position, float* angle) const;

    uint16_t node_index = 0;
    mm_model_node* node = nullptr;
    mm_sorted_array<uint16_t, mm_transform_angle> m_values; // key: frame
    mm_transform_angle base; // the pose's frame of the node, identity when it has none
};

struct mm_anim_graphic_key {
    uint16_t graphic_index;
    mm_model_graphic* graphic;
};

// One graphic track: which graphic a node shows from each key on.
class mm_anim_graphic_track {
public:
    mm_anim_graphic_track(mm_xml_archive& archive, mm_xml_archive::node* element);
    mm_anim_graphic_track(const mm_anim_graphic_track&) = delete;
    mm_anim_graphic_track& operator=(const mm_anim_graphic_track&) = delete;

    uint16_t node_index = 0;
    mm_model_node* node = nullptr;
    mm_sorted_array<uint16_t, mm_anim_graphic_key> keys; // key: frame
};

class mm_anim {
public:
    mm_anim(mm_xml_archive& archive, mm_xml_archive::node* element);
    mm_anim(const mm_anim&) = delete;
    mm_anim& operator=(const mm_anim&) = delete;

    // Links tracks to nodes, graphic keys to graphics and the animation to
    // its pose (pose_index out of range becomes 0; no poses leaves pose null
    // and every base the identity).
    void link(mm_paged_array<mm_model_node*>& nodes, mm_paged_array<mm_model_graphic*>& graphics,
              mm_paged_array<mm_model_pose*>& poses);

    // Sets each tracked node state to its track's value at frame plus the
    // base, keeping the state's z; then the graphic tracks.
    void apply(uint16_t frame, mm_paged_array<mm_model_node_instance*>& node_states) const;
    // Adds each track's value at frame (z included, no base) to the node
    // state; then the graphic tracks.
    void apply_additive(uint16_t frame, mm_paged_array<mm_model_node_instance*>& node_states) const;

    mm_owning_paged_array<mm_anim_graph> transform_tracks;
    mm_owning_paged_array<mm_anim_graphic_track> graphic_tracks;
    mm_string name;
    mm_model_pose* pose = nullptr;
    uint16_t pose_index = 0;

private:
    void apply_graphics(uint16_t frame, mm_paged_array<mm_model_node_instance*>& node_states) const;
};

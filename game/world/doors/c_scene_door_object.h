// c_scene_door_object: one door or hatch: a placed frame with a leaf mesh
// that swings about one of six pivot axes as open_fraction moves between 0
// and 1; the physics box that follows the leaf; the pair of path links it
// stands on, passable only while it is open; up to two shrouds it keeps
// covered until it is first opened; peeking (a short swing open and shut)
// and its opening and closing sounds.
//
// Owned by c_scene_door. node_0 and node_1 are the path nodes' positions in
// the node list, meaningful only around a save or load; path_node_0 and
// path_node_1 point at the nodes themselves. The leaf's render buffer and
// textures belong to the context's queues, the body to c_scene_physics, the
// shrouds to the scene meshes, the interface to gameplay. leaf_buffer is
// null when the leaf file gave no usable mesh; nothing then draws the leaf.
// Main thread only.
#pragma once

#include "engine/core/mm_pooled.h"
#include "engine/core/mm_string.h"
#include "engine/math/mm_transform.h"
#include "engine/math/mm_vec3.h"
#include "engine/files/mm_xml_archive.h"

#include <cstdint>

class c_scene_audio;
class c_scene_mesh_shroud;
class c_scene_path_node;
class c_scene_physics;
class c_scene_physics_box;
class c_scene_ui_button;
class c_scene_ui_element;
class mm_context;
class mm_render_buffer;
class mm_texture;

class c_scene_door_object : public mm_pooled<c_scene_door_object> {
public:
    static const int BUTTON_COUNT = 5;
    static const uint32_t PEEK_FRAMES = 80; // open over half of them, shut over the rest

    c_scene_door_object() = default;
    // Reads the door, sets the open amount from is_open and places the leaf.
    c_scene_door_object(mm_xml_archive& archive, mm_xml_archive::node* element);
    c_scene_door_object(const c_scene_door_object&) = delete;
    c_scene_door_object& operator=(const c_scene_door_object&) = delete;

    // "name", "position", "is_open", "is_locked", "is_peakable", "filename",
    // "pivot", "node_0", "node_1", "is_shroud_0", "is_shroud_1",
    // "shroud_pos_0", "shroud_pos_1".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);
    // One step: the leaf moves 0.03 toward is_open, then a running peek
    // overrides it; the leaf is placed and the body refitted when it moved.
    void update(c_scene_physics* physics);
    // With peek_if_shrouded and a visible shroud: peeks and returns false.
    // Otherwise sets is_open; opening hides both shrouds. Plays the pivot's
    // sound, opens or closes the path links and returns is_open.
    bool set_open(mm_context* context, c_scene_audio* audio, bool open, bool peek_if_shrouded);
    // Starts a peek with the opening sound; is_open and the links stay.
    void peek(mm_context* context, c_scene_audio* audio);
    // True while a shroud it found is visible.
    bool is_shrouded() const;
    // leaf_transform from the transform, the pivot and open_fraction.
    void place_leaf();
    // Both links between the nodes made passable exactly while is_open.
    void update_path_links();
    // Both links between the nodes point at this door.
    void attach_to_path_links();
    // The body fitted around the leaf's bounds in the leaf's frame and
    // rebuilt in the world; nothing without a body.
    void update_body(c_scene_physics* physics);
    // The leaf mesh, its textures and its bounds from filename.
    void load_mesh(mm_context* context);

    mm_string name;
    mm_transform transform;
    bool is_open = false;
    bool is_locked = false;
    bool is_peakable = true;
    mm_string filename;
    // 0 and 1 doors turning about y, 2 and 3 hatches turning about z, 4 and
    // 5 hatches turning about a diagonal; any other value does not turn.
    int32_t pivot = 0;
    int32_t node_0 = 0;
    int32_t node_1 = 0;
    bool is_shroud_0 = false;
    bool is_shroud_1 = false;
    mm_vec3 shroud_pos_0;
    mm_vec3 shroud_pos_1;
    bool hatch_buttons = false;
    uint32_t peek_countdown = 0;
    mm_render_buffer* leaf_buffer = nullptr;
    mm_texture* leaf_diffuse = nullptr;
    mm_texture* leaf_normal = nullptr;
    mm_transform leaf_transform;
    // 0 closed, 1 open.
    float open_fraction = 0.0f;
    c_scene_path_node* path_node_0 = nullptr;
    c_scene_path_node* path_node_1 = nullptr;
    c_scene_mesh_shroud* shroud_0 = nullptr;
    c_scene_mesh_shroud* shroud_1 = nullptr;
    c_scene_ui_element* ui_element = nullptr;
    c_scene_ui_button* buttons[BUTTON_COUNT] = {};
    // The story keeps the door's own buttons from the party: none are built
    // for it, and its marker's bar is left to the chapter. Not saved with
    // the level; a chapter sets it again for the checkpoint it resumes.
    bool buttons_withheld = false;
    c_scene_physics_box* body = nullptr;
    // The leaf's bounds in its own frame.
    mm_vec3 leaf_min;
    mm_vec3 leaf_max;
};

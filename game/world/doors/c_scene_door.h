// c_scene_door: the level's doors in file order, which is also their index
// order.
//
// Owns its doors. Main thread only.
#pragma once

#include "game/world/doors/c_scene_door_object.h"
#include "game/world/c_scene_level_file.h"
#include "engine/core/mm_array.h"
#include "engine/core/mm_paged_array.h"
#include "engine/math/mm_plane.h"
#include "engine/math/mm_segment.h"
#include "engine/files/mm_xml_archive.h"

class c_scene_path;
class mm_context;

class c_scene_door {
public:
    c_scene_door() = default;
    c_scene_door(const c_scene_door&) = delete;
    c_scene_door& operator=(const c_scene_door&) = delete;

    // The list "doors" of "door".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);
    // Before writing: node_0 and node_1 from the path nodes (0 for a node
    // not in the list; a door without a node keeps its index).
    void nodes_to_indices(const c_scene_path& path);
    // After reading: the path nodes from node_0 and node_1 (none for an
    // index outside the node list), and the door attached to the links
    // between them.
    void nodes_from_indices(const c_scene_path& path);
    void clear();

    // A closed door of that name and leaf file at (x, y, z), appended, with
    // its leaf placed and loaded.
    c_scene_door_object* add_door(mm_context* context, const mm_string& name, const mm_string& filename, float x,
                                  float y, float z);
    // Deletes the door, keeping the order of the rest; the path links it
    // lay on forget it. Nothing for a door not in the list.
    void remove_door(c_scene_door_object* door);
    // The first door of exactly that name; otherwise a printed line and null.
    c_scene_door_object* find(const mm_string& name) const;
    // The door whose position lies nearest the segment; the first on a tie;
    // null without doors.
    c_scene_door_object* pick_door(const mm_segment& segment) const;
    // Appends every door not more than 3 units behind any of the planes.
    void collect_visible(const mm_array<mm_plane>& planes, mm_array<c_scene_door_object*>& out) const;
    // Editor step: every leaf moves 0.03 toward is_open; no physics, no peek.
    void animate_all();
    // A cross at each door (white when selected), a line down from it, lines
    // to its path nodes and to its shroud positions.
    void draw_editor(mm_context* context, const c_scene_door_object* selected) const;

private:
    // Blocks of the records a level file reads; declared ahead of their
    // list, so they outlive its records.
    mm_block_pool m_door_pool{c_scene_door_object::slot_bytes(), C_SCENE_LEVEL_RECORD_BLOCK_SLOTS};

public:
    mm_owning_paged_array<c_scene_door_object> doors;
};

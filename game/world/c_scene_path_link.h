// c_scene_path_link: one directed link of the path network, from the node
// that holds it to target.
//
// Links exist only in pairs: every link's opposite is the link of its target
// that leads back, and opposite->opposite is the link itself. Each link is
// made by its source node (in the blocks of the node's network, or on its
// own for a node outside any network) and freed by it, so a link's address
// stays valid until the pair is unlinked, whatever happens to the arrays
// that list them. The length is the walking length and the search cost;
// direction, length and kind follow the node positions (update_geometry).
// target_index and opposite_index are meaningful only around save and load.
// The source node keeps a copy of target and length for the route search:
// whatever sets either outside the network's own operations calls the
// source's refresh_search_link.
// Main thread only.
#pragma once

#include "engine/math/mm_vec3.h"
#include "engine/files/mm_xml_archive.h"

#include <cstdint>

class c_scene_door_object;
class c_scene_path_node;

enum c_scene_path_link_kind : int32_t {
    C_SCENE_PATH_LINK_LEVEL = 0,
    C_SCENE_PATH_LINK_RISING = 1,
    C_SCENE_PATH_LINK_FALLING = 2,
    C_SCENE_PATH_LINK_LADDER = 3,
    C_SCENE_PATH_LINK_LADDER_TOP = 4,
};

class c_scene_path_link {
public:
    // No target or opposite, direction (0, 0, 0), length 1, level, passable,
    // no door, surface 0.
    c_scene_path_link();

    // Length sqrt(dx^2 + dy^2) + |0.1 dz| (z counts one tenth), unit
    // direction ((1, 0, 0) for coincident nodes) and kind from the direction.
    // source is the node that holds the link (its search table follows).
    void update_geometry(c_scene_path_node* source);
    // A ladder link becomes a ladder top unless the ladder goes on past its
    // upper end (going up) or the source holds another ladder link (going
    // down). Depends on the order in which links are classified.
    void classify_ladder_top(const c_scene_path_node* source);

    // "target_id", "opposite_index", "normal", "length", "type" (the surface).
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);

    // Whether a walker may take the link: open, or shut by a door he opens
    // on his way. A way a chapter closes with no door on it (a flooded bed,
    // a fallen floor) is never taken, nor planned over.
    bool walkable() const { return target && (passable || door); }
    // Whether the link is a ladder's, a ladder top or not.
    bool is_ladder() const { return kind == C_SCENE_PATH_LINK_LADDER || kind == C_SCENE_PATH_LINK_LADDER_TOP; }

    // Pointers first and the flag last, so that a link fills one 64-byte
    // line: the route search reads target and length of every link it
    // passes.
    c_scene_path_node* target;
    c_scene_path_link* opposite;
    c_scene_door_object* door;
    mm_vec3 direction;
    float length;
    int32_t target_index;
    int32_t opposite_index;
    int32_t kind; // c_scene_path_link_kind
    int32_t surface; // footstep sound set
    // False while a closed door lies on the link, or while a chapter keeps
    // the way closed (set through c_scene_path_node::set_passable, so the
    // search table follows).
    bool passable;
};

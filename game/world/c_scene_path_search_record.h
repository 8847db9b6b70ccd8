// c_scene_path_search_record: what one route search knows about one node it
// reached: the cost so far, the estimated rest, and the link and record it
// came by. A record is in use only inside one search; it is kept in its
// node (c_scene_path_node::search_slot), which points at it meanwhile
// (c_scene_path_node::search_record). The open set orders records by
// cost + estimate.
#pragma once

class c_scene_path_link;
class c_scene_path_node;

// What a search checks of every node it reaches (closed, cost) comes first,
// next to the node's own fields.
struct c_scene_path_search_record {
    float cost;
    float estimate;
    bool closed;
    c_scene_path_link* via; // null for the search's start
    c_scene_path_node* node;
    c_scene_path_search_record* parent; // null for the search's start
};

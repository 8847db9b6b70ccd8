// c_scene_path_search_record: what one route search knows about one node it
// reached: the cost so far, the estimated rest, and the link and record it
// came by. Records live only inside one search, which owns them; the node
// points back at its record meanwhile (c_scene_path_node::search_record).
// The open set orders records by cost + estimate.
#pragma once

class c_scene_path_link;
class c_scene_path_node;

struct c_scene_path_search_record {
    bool closed;
    c_scene_path_link* via; // null for the search's start
    float cost;
    float estimate;
    c_scene_path_node* node;
    c_scene_path_search_record* parent; // null for the search's start
};

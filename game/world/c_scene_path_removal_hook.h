// c_scene_path_removal_hook: what the owner of the path network is told
// before a part of the network is freed, so that whatever points into it
// (doors, walkers, route plans) can let go in time.
//
// Installed by the scene on its network and not owned by it. Called during
// the network's editing operations, on the main thread. The objects named
// are still whole (positions, targets and opposites readable); links are
// already out of their nodes' link lists.
#pragma once

class c_scene_path_link;
class c_scene_path_node;

class c_scene_path_removal_hook {
public:
    virtual ~c_scene_path_removal_hook() = default;
    // Both links of one pair, before either is freed.
    virtual void removing_links(c_scene_path_link* link, c_scene_path_link* opposite) = 0;
    // A node with no links left, before it is freed.
    virtual void removing_node(c_scene_path_node* node) = 0;
};

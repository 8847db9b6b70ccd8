// c_scene_lift_floor: one floor a lift serves: the path node where
// characters enter and leave the cabin there, the face of the cabin's button
// that sends the lift to it, which of the cabin's two side nodes joins that
// node, the node past the cabin's other side that the level joins to the
// cabin at this floor (a walkway going on past the shaft), and the in-world
// marker standing at the floor that holds its call button.
//
// The cabin joins each side only through its doorway: the link from its
// side node to a node no further than a figure's half width past its wall
// (c_scene_carrying_floor::CABIN_DOORWAY), so that whoever stands on the
// walkway beyond stays where he stands when the cabin leaves.
//
// Held by value in c_scene_lift::floors; points at objects of the scene and
// its in-world layer and owns none of them. Main thread only.
#pragma once

class c_scene_path_node;
class c_scene_ui_element_multibox;
class mm_material;

struct c_scene_lift_floor {
    c_scene_path_node* node = nullptr;
    mm_material* button_material = nullptr;
    // True: the floor's node joins the cabin's cabin_node_a; false: cabin_node_b.
    bool uses_node_a = false;
    // The end of the doorway on the floor's side, on the walkway to node,
    // while node lies further past the cabin's side node; null when node
    // is that end itself (c_scene_lift::door_node_for).
    c_scene_path_node* door_node = nullptr;
    // Joined to the cabin's other side node while the cabin stands here
    // (the end of the doorway on that side); null when the level joins
    // nothing there.
    c_scene_path_node* far_node = nullptr;
    c_scene_ui_element_multibox* element = nullptr;
};

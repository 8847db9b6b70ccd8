// Helpers of the door records only: how a door reaches the path links,
// shrouds and sounds of the scene.
#pragma once

class c_scene_audio;
class c_scene_door_object;
class c_scene_mesh_shroud;
class mm_context;
class c_scene_path_link;

// The link from path_node_0 to path_node_1 and the one back; false (outputs
// untouched) unless both nodes are set and both links exist.
bool c_scene_door_find_links(const c_scene_door_object* door, c_scene_path_link** there, c_scene_path_link** back);
bool c_scene_door_shroud_visible(const c_scene_mesh_shroud* shroud);
// Nothing for a null shroud.
void c_scene_door_hide_shroud(c_scene_mesh_shroud* shroud);
// The pivot's opening or closing sound at the door's position: one of the
// three wooden ones for pivots 0 and 1, the hatch's for 2 to 5, none
// otherwise.
void c_scene_door_play_sound(mm_context* context, c_scene_audio* audio, const c_scene_door_object* door, bool opening);

// Where a player stands when he sees an in-world button, for the chapter
// button tests: the floor nodes, the camera's reach that shows a bar, and
// the nodes a walk reaches without a door he may not open.
#pragma once

#include "engine/math/mm_vec3.h"

#include <map>
#include <string>

class c_scene;
class c_scene_path_node;

// The camera follows the current character at his feet raised by
// CAMERA_RAISE; a bar shows when it lies within BAR_SHOWS_SQ of the camera
// (in x and y), between BAR_BELOW_CAMERA below and BAR_ABOVE_CAMERA above.
struct c_chapter_button_places {
    static constexpr float CAMERA_RAISE = 2.0f;
    static constexpr float BAR_SHOWS_SQ = 28.0f;
    static constexpr float BAR_BELOW_CAMERA = 2.5f;
    static constexpr float BAR_ABOVE_CAMERA = 1.5f;
    // A player walks to a button he sees from no farther than it shows.
    static constexpr float WALK_REACH = 5.3f;

    // A node with a level link: a figure stands there on a floor.
    static bool stands_on_floor(const c_scene_path_node* node);
    // Whether a bar drawn at bar shows to a member standing at feet.
    static bool bar_shows_from(const mm_vec3& bar, const mm_vec3& feet);
    // The nodes a member walks to from start within budget, without a door
    // he may not open, by the length of the walk.
    static std::map<const c_scene_path_node*, float> walkable_from(const c_scene_path_node* start, float budget);
    // The network node of scene nearest point in x and y: where a walk to
    // it ends or passes.
    static const c_scene_path_node* node_nearest(const c_scene& scene, const mm_vec3& point);
    // "(x, y)" to two places.
    static std::string where(const mm_vec3& p);
};

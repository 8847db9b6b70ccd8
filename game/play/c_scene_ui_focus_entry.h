// c_scene_ui_focus_entry: one place a gamepad may move the in-world focus
// to: a button of a bar or a cover marker, and where the highlight goes (it
// draws 0.5 above that point).
//
// A plain record appended by c_scene_ui_element::collect_buttons into a list
// the game state keeps; the pointers name elements the layer owns. Main
// thread only.
#pragma once

#include "engine/math/mm_vec3.h"

class c_scene_ui_button;
class c_scene_ui_element_button_cover;

struct c_scene_ui_focus_entry {
    c_scene_ui_button* button = nullptr;
    c_scene_ui_element_button_cover* cover = nullptr;
    mm_vec3 position;
};

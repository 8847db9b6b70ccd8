// c_scene_ui_button_call_lift: calls a lift to one of its floors (action 9), from
// close by. Its icon is the floor's number.
//
// Owned by its button bar; the world objects it names belong to the scene.
// Main thread only.
#pragma once

#include "game/play/c_scene_ui_button.h"

class c_scene_ui_button_call_lift : public c_scene_ui_button {
public:
    c_scene_ui_button_call_lift(mm_context* context, mm_material* material);

    void activate(mm_context* context, mm_list<c_scene_ui_action*>& actions) override;

    c_scene_lift* lift = nullptr;
    int floor = 0;
    mm_vec3 position;
};

// c_scene_ui_button_take_down: takes a guard down (action 8), from close by.
//
// Owned by its button bar; the world objects it names belong to the scene.
// Main thread only.
#pragma once

#include "game/play/c_scene_ui_button.h"

class c_scene_ui_button_take_down : public c_scene_ui_button {
public:
    c_scene_ui_button_take_down(mm_context* context, mm_material* material);

    void activate(mm_context* context, mm_list<c_scene_ui_action*>& actions) override;

    c_scene_character_object* character = nullptr;
};

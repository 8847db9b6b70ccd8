// c_scene_ui_button_trigger: hands a scripted trigger id to the chapter (action
// 10) once the character has reached it. A button that rides on a figure
// who walks about names him: the order then follows him, and is carried out
// within reach of where he stands, not of where he stood at the press.
//
// Owned by its button bar; the world objects it names belong to the scene.
// Main thread only.
#pragma once

#include "game/play/c_scene_ui_button.h"

class c_scene_character_object;

class c_scene_ui_button_trigger : public c_scene_ui_button {
public:
    c_scene_ui_button_trigger(mm_context* context, mm_material* material, c_scene_position_trigger* trigger,
                              const mm_vec3& position, float reach);

    void activate(mm_context* context, mm_list<c_scene_ui_action*>& actions) override;

    mm_vec3 position;
    c_scene_position_trigger* trigger = nullptr;
    float reach = 2.0f;
    c_scene_character_object* follows = nullptr;
};

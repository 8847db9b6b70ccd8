// c_scene_ui_button_collect_coin: picks up a coin (action 12).
//
// Owned by its button bar; the world objects it names belong to the scene.
// Main thread only.
#pragma once

#include "game/play/c_scene_ui_button.h"

class c_scene_ui_button_collect_coin : public c_scene_ui_button {
public:
    c_scene_ui_button_collect_coin(mm_context* context, mm_material* material);

    void activate(mm_context* context, mm_list<c_scene_ui_action*>& actions) override;

    c_scene_coin* coin = nullptr;
    mm_vec3 position;
};

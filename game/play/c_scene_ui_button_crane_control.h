// c_scene_ui_button_crane_control: one arrow of a crane's controls, a hold
// button: the press posts action 11 with the control code (1 carriage to -x,
// 2 to +x, 3 raise, 4 lower) and keeps the icon tinted; the release posts
// action 11 with the code + 4, which stops that control.
//
// Owned by its button bar; the crane belongs to the scene's machinery. Main
// thread only.
#pragma once

#include "game/play/c_scene_ui_button.h"

class c_scene_ui_button_crane_control : public c_scene_ui_button {
public:
    enum : int {
        HOLD_HIGHLIGHT_TICKS = 600, // drawn frames
    };

    c_scene_ui_button_crane_control(mm_context* context, mm_material* material);

    void on_press(mm_context* context, mm_list<c_scene_ui_action*>& actions) override;
    // The release; nothing without a press before it.
    void activate(mm_context* context, mm_list<c_scene_ui_action*>& actions) override;

    c_scene_crane* crane = nullptr;
    int control = 0;
    mm_vec3 position;
};

// c_scene_ui_button_open_door: opens or closes a door (action 2): the
// order asks for the door the other way from how it stands at the press.
//
// Owned by its button bar; the door belongs to the scene. Main thread only.
#pragma once

#include "game/play/c_scene_ui_button_door.h"

class c_scene_ui_button_open_door : public c_scene_ui_button_door {
public:
    c_scene_ui_button_open_door(mm_context* context, mm_material* material, c_scene_door_object* door,
        const mm_vec3& position, float reach);

    void activate(mm_context* context, mm_list<c_scene_ui_action*>& actions) override;
};

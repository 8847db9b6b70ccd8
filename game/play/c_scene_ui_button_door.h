// c_scene_ui_button_door: what the four door buttons share (open or close,
// unlock, pick the lock, peek): the door, the point to walk to, the reach,
// and the action code each of them posts.
//
// Owned by its button bar; the door belongs to the scene. Main thread only.
#pragma once

#include "game/play/c_scene_ui_button.h"

class c_scene_ui_button_door : public c_scene_ui_button {
public:
    void activate(mm_context* context, mm_list<c_scene_ui_action*>& actions) override;

    c_scene_door_object* door;
    mm_vec3 position;
    float reach;

protected:
    c_scene_ui_button_door(mm_context* context, mm_material* material, int action_type, c_scene_door_object* door,
                           const mm_vec3& position, float reach);

private:
    int m_action_type;
};

// c_scene_ui_button_add_key: picks up the key of a point of interest (action 6).
//
// Owned by its button bar; the world objects it names belong to the scene.
// Main thread only.
#pragma once

#include "game/play/c_scene_ui_button.h"

class c_scene_ui_button_add_key : public c_scene_ui_button {
public:
    c_scene_ui_button_add_key(mm_context* context, mm_material* material, c_scene_entity_object* entity,
                              const mm_string& key_name, const mm_vec3& position);

    void activate(mm_context* context, mm_list<c_scene_ui_action*>& actions) override;

    c_scene_entity_object* entity = nullptr;
    mm_vec3 position;
    mm_string key_name;
};

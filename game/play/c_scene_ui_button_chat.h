// c_scene_ui_button_chat: starts a dialogue with a character or at a point
// of interest (action 1).
//
// Owned by its button bar; the character, the point of interest and the
// dialogue belong to the scene and the chapter's script. Main thread only.
#pragma once

#include "game/play/c_scene_ui_button.h"

class c_scene_ui_element_button_bar;
class c_scene_ui_resources;

class c_scene_ui_button_chat : public c_scene_ui_button {
public:
    c_scene_ui_button_chat(mm_context* context, mm_material* material);

    // A chat button for the character, with the chat icon, at the position
    // the character has now, reach 2, appended to bar.
    static c_scene_ui_button_chat* create(mm_context* context, c_scene_ui_element_button_bar* bar,
                                          c_scene_ui_resources* resources, c_scene_character_object* character,
                                          const mm_vec3& character_position, c_dialogue_sequence* dialogue);

    // A chat button at the point of interest's position, with no character,
    // appended to the bar of its multibox, which the entity must already
    // have.
    static c_scene_ui_button_chat* create_for_entity(mm_context* context, c_scene_entity_object* entity,
                                                     c_dialogue_sequence* dialogue, mm_material* material,
                                                     float reach);

    void activate(mm_context* context, mm_list<c_scene_ui_action*>& actions) override;

    mm_vec3 position;
    c_scene_character_object* character = nullptr;
    c_scene_entity_object* entity = nullptr;
    c_dialogue_sequence* dialogue = nullptr;
    float reach = 2.0f;
};

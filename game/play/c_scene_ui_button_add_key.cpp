/*
 * Turns a release of the button into an ADD_KEY order carrying the entity, the key name and the
 * place given at construction.
 */
#include "game/play/c_scene_ui_button_add_key.h"

c_scene_ui_button_add_key::c_scene_ui_button_add_key(mm_context* context, mm_material* material,
                                                     c_scene_entity_object* entity, const mm_string& key_name,
                                                     const mm_vec3& position)
    : c_scene_ui_button(context, material)
    , entity(entity)
    , position(position)
    , key_name(key_name)
{
}

// The order keeps the record's default reach of 2, as none is set here.
void c_scene_ui_button_add_key::activate(mm_context* context, mm_list<c_scene_ui_action*>& actions)
{
    c_scene_ui_action* action = post(actions, c_scene_ui_action::ADD_KEY);
    action->position = position;
    action->entity = entity;
    action->key_name = key_name;
}

/*
 * Creates chat buttons and posts their CHAT orders. Two factories fill in either a character or an
 * entity and hand the button to a bar; on release, activate copies both pointers into the order,
 * so the unused one stays null and tells the two cases apart.
 */
#include "game/play/c_scene_ui_button_chat.h"

#include "game/play/c_scene_ui_element_button_bar.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/play/c_scene_ui_resources.h"
#include "game/world/characters/c_scene_entity_object.h"

#include <cassert>

c_scene_ui_button_chat::c_scene_ui_button_chat(mm_context* context, mm_material* material)
    : c_scene_ui_button(context, material)
{
}

c_scene_ui_button_chat* c_scene_ui_button_chat::create(mm_context* context, c_scene_ui_element_button_bar* bar,
                                                       c_scene_ui_resources* resources,
                                                       c_scene_character_object* character,
                                                       const mm_vec3& character_position,
                                                       c_dialogue_sequence* dialogue)
{
    c_scene_ui_button_chat* button =
        new c_scene_ui_button_chat(context, resources->material(c_scene_ui_resources::ICON_CHAT));
    // A snapshot: the button's position does not follow a character who walks on afterwards.
    button->position = character_position;
    button->character = character;
    button->dialogue = dialogue;
    bar->add_button(button);
    return button;
}

c_scene_ui_button_chat* c_scene_ui_button_chat::create_for_entity(mm_context* context, c_scene_entity_object* entity,
                                                                  c_dialogue_sequence* dialogue,
                                                                  mm_material* material, float reach)
{
    // The bar lives inside the multibox, so the element must exist before this call; the assert
    // disappears in builds with NDEBUG.
    assert(entity->element && "c_scene_ui_button_chat: give the point of interest its multibox first");
    c_scene_ui_button_chat* button = new c_scene_ui_button_chat(context, material);
    button->position = entity->position;
    button->entity = entity;
    button->dialogue = dialogue;
    button->reach = reach;
    // The cast is unchecked at run time: the entity's element has to be a multibox, not some other
    // element type.
    static_cast<c_scene_ui_element_multibox*>(entity->element)->button_bar.add_button(button);
    return button;
}

void c_scene_ui_button_chat::activate(mm_context* context, mm_list<c_scene_ui_action*>& actions)
{
    c_scene_ui_action* action = post(actions, c_scene_ui_action::CHAT);
    action->position = position;
    action->character = character;
    action->entity = entity;
    action->dialogue = dialogue;
    // Overrides the record's default, so the reach given to create_for_entity takes effect.
    action->reach = reach;
}
